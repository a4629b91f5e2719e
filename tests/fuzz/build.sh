#!/bin/sh
# Builds the fuzz targets with clang into DIR (default build/fuzz).
# Exits 77 when clang++ is missing, so a test can report itself skipped.
set -e
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../build/fuzz}
. "$here/../skip.sh"
command -v clang++ >/dev/null 2>&1 ||
    skip "clang++ not found: the fuzz targets need clang with libFuzzer (Debian: clang): skipped"
mkdir -p "$out"
missing=OFF
[ -n "$POPHELP_ALLOW_MISSING" ] && missing=ON
cmake -S "$here" -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DPOPHELP_ALLOW_MISSING=$missing \
    >"$out/configure.log" 2>&1 || { cat "$out/configure.log" >&2; exit 1; }
cmake --build "$out" -j "${JOBS:-4}" >"$out/build.log" 2>&1 || { tail -40 "$out/build.log" >&2; exit 1; }
