#!/bin/sh
# A skipped test's reason under `ctest --output-on-failure`: a small CTest
# project of the build's own kind (cmake/skipped.cmake) with a shell test
# that skips through tests/skip.sh, a real-DOS test without its image, and
# one that passes; ctest's output names each reason once with its tests.
# Usage: skip_reasons.sh SOURCE
src=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pophelp-skips-XXXXXX")
trap 'rm -rf "$work"' EXIT
cat > "$work/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.16)
project(skips NONE)
enable_testing()
include($src/cmake/skipped.cmake)
add_test(NAME shell_one COMMAND sh -c ". $src/tests/skip.sh; skip 'no widget here: skipped'")
add_test(NAME shell_two COMMAND sh -c ". $src/tests/skip.sh; skip 'no widget here: skipped'")
add_test(NAME passes COMMAND sh -c "echo fine")
add_test(NAME freedos_startup COMMAND python3 $src/tests/freedos/test_startup.py)
set_tests_properties(freedos_startup PROPERTIES ENVIRONMENT
    "POPHELP_SOURCE=$src;POPHELP_FREEDOS_IMG=$work/NONE.IMG;POPHELP_DOS_KIND=freedos")
set_tests_properties(shell_one shell_two freedos_startup PROPERTIES SKIP_RETURN_CODE 77)
skip_reasons_here()
END
cmake -S "$work" -B "$work/build" >/dev/null || { echo "FAIL: cmake" >&2; exit 1; }
# Twice: the second run shows only its own skips, none left from the first.
ctest --test-dir "$work/build" --output-on-failure > "$work/first" 2>&1
ctest --test-dir "$work/build" --output-on-failure -R "shell_one|passes" > "$work/out" 2>&1 ||
    { echo "FAIL: ctest failed" >&2; cat "$work/out" >&2; exit 1; }
fail() { echo "FAIL: $1" >&2; echo "--- ctest said:" >&2; cat "$2" >&2; exit 1; }
grep -qx "Skipped tests, and why:" "$work/first" || fail "no list of reasons" "$work/first"
grep -qx "  no widget here: skipped" "$work/first" || fail "the shell test's reason" "$work/first"
grep -qx "    shell_one shell_two" "$work/first" || fail "the tests that gave it" "$work/first"
grep -qx "  FreeDOS tests skipped: no FreeDOS boot floppy at $work/NONE.IMG.  Set POPHELP_FREEDOS_IMG.*" \
    "$work/first" || fail "the real-DOS test's reason" "$work/first"
grep -qx "    freedos_startup" "$work/first" || fail "the real-DOS test's name" "$work/first"
[ "$(grep -c "no widget here" "$work/first")" = 1 ] || fail "a reason given twice" "$work/first"
grep -qx "    shell_one" "$work/out" || fail "the second run's skip" "$work/out"
grep -q "freedos_startup\|shell_two" "$work/out" && fail "the first run's skips shown again" "$work/out"
echo "ctest names every skipped test's reason"
