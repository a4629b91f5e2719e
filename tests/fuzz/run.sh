#!/bin/sh
# Runs fuzz targets one after another, SECONDS each (default 300), from the
# seeds in tests/fuzz/corpus/ plus what earlier runs found in DIR/corpus/.
# A crash leaves its input in DIR/crashes/ and fails the run: turn it into a
# case of tests/test_fuzz_regressions.cpp.
# Usage: run.sh [SECONDS] [DIR] [TARGET...]; exits 77 (skipped) without
# clang++.  Without TARGET it builds and runs them all; with TARGETs
# (document, screen, keys, resident, capture, popcfg, helpcheck, mkscreen, termkeys,
# mkhelp)
# it runs those from the build already in DIR, so several runs can go at
# once after one build.sh.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../skip.sh"
secs=${1:-${FUZZ_SECONDS:-300}}
out=${2:-$here/../../build/fuzz}
if [ $# -le 2 ]; then
    set -- document screen keys resident capture popcfg helpcheck mkscreen termkeys mkhelp
    sh "$here/build.sh" "$out" || exit $?
else
    shift 2
    for t in "$@"; do
        [ -x "$out/fuzz_$t" ] && continue
        [ $t = mkhelp ] && [ ! -f /usr/include/cmark-gfm.h ] && continue   # said below
        command -v clang++ >/dev/null 2>&1 || skip "clang++ not found: skipped"
        echo "no fuzz target $out/fuzz_$t (tests/fuzz/build.sh builds it)" >&2
        exit 1
    done
fi
mkdir -p "$out/crashes"
failed=""
for t in "$@"; do
    if [ ! -x "$out/fuzz_$t" ]; then
        echo "fuzz_$t: not built (install libcmark-gfm-dev and libcmark-gfm-extensions-dev): skipped"
        continue
    fi
    mkdir -p "$out/corpus/$t"
    dict=""
    [ -f "$here/$t.dict" ] && dict="-dict=$here/$t.dict"
    echo "fuzz_$t: $secs s"
    # A hung input is a fault too: -timeout per input, and a hard stop.
    timeout -k 5 $((secs + 60)) "$out/fuzz_$t" -max_total_time="$secs" -timeout=20 -rss_limit_mb=1024 \
        -print_final_stats=1 -artifact_prefix="$out/crashes/$t-" $dict \
        "$out/corpus/$t" "$here/corpus/$t" >"$out/fuzz_$t.log" 2>&1
    rc=$?
    grep -E "^(stat::number_of_executed_units|stat::new_units_added|Done)" "$out/fuzz_$t.log" | sed 's/^/  /'
    if [ $rc -ne 0 ]; then
        failed="$failed $t"
        echo "  FAILED (exit $rc); log: $out/fuzz_$t.log"
        grep -E "ERROR|fuzz check failed|SUMMARY|Test unit written" "$out/fuzz_$t.log" | head -5 | sed 's/^/  /'
    fi
done
[ -z "$failed" ] && { echo "no crashes"; exit 0; }
echo "crashes in:$failed (inputs in $out/crashes/)"
exit 1
