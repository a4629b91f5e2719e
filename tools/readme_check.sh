#!/bin/sh
# The test readme_sizes: README's sizes table against a fresh `make bench`
# of this tree (BUILD), as `make readme` would write it.  Fails with the
# difference while they differ; a row that cannot be measured here (no
# DOSBox or valgrind, DOSBox not answering in time) is left out, and said.
# Usage: readme_check.sh SOURCE BUILD
src=$(cd "$1" && pwd) build=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pophelp-readme-XXXXXX")
trap 'rm -rf "$work"' EXIT
sh "$src/tools/bench.sh" "$build" > "$work/bench.md" || { echo "FAIL: make bench failed" >&2; exit 1; }
sh "$src/tools/readme_sizes.sh" "$src/README.md" "$work/bench.md" "$work/README.md" || exit 1
# A figure that could not be measured now keeps README's row.
awk -F '|' 'NR == FNR { if ($3 ~ /n\/a/) skip[$2] = 1; next }
            /^\| / && ($2 in skip) { next } { print }' "$work/bench.md" "$work/README.md" > "$work/fresh"
awk -F '|' 'NR == FNR { if ($3 ~ /n\/a/) skip[$2] = 1; next }
            /^\| / && ($2 in skip) { next } { print }' "$work/bench.md" "$src/README.md" > "$work/kept"
grep '^| .*| n/a' "$work/bench.md" | sed 's/^| \([^|]*\) |.*/not measured here, not compared: \1/'
if ! diff -u "$work/kept" "$work/fresh" > "$work/diff"; then
    echo "FAIL: README.md's sizes table differs from what this tree measures now:" >&2
    cat "$work/diff" >&2
    echo "Run \`make readme\` and commit README.md." >&2
    exit 1
fi
echo "README's sizes table is what this tree measures"
