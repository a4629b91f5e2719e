#!/bin/sh
# The reasons the tests skipped in this ctest run gave, each once, with the
# tests that gave it.  CTest runs it after the tests (CTestCustom.cmake,
# cmake/skipped.cmake), and with --clear before them.
# Usage: skipped.sh [--clear] DIR.  A reason is a file in DIR holding one
# line "TEST<tab>REASON" (tests/skip.sh, tests/freedos/freedos.py).
if [ "$1" = --clear ]; then
    rm -rf "$2" && mkdir -p "$2"
    exit
fi
dir=$1
ls "$dir"/* >/dev/null 2>&1 || exit 0
echo "Skipped tests, and why:"
cat "$dir"/* | sort -t "$(printf '\t')" -k2,2 -k1,1 | awk -F '\t' '
    function flush() {
        if (reason == "") return
        print "  " reason
        line = "   "
        for (i = 1; i <= n; i++) {
            if (length(line) + 1 + length(names[i]) > 78) { print line; line = "   " }
            line = line " " names[i]
        }
        print line
    }
    $2 != reason { flush(); reason = $2; n = 0 }
    { names[++n] = $1 }
    END { flush() }'
