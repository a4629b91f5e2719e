#!/bin/sh
# Puts `make bench`'s table into README.md: everything between the lines
# "<!-- bench: begin -->" and "<!-- bench: end -->" becomes the table in
# TABLE and a line that says how it stays true.  The rest of the README
# stays byte for byte.  `make readme` runs it on a fresh bench, and the
# test readme_sizes (tools/readme_check.sh) to see whether README differs.
# Usage: readme_sizes.sh README TABLE [OUT] (OUT: README itself unless given)
readme=$1 table=$2 out=${3:-$1}
if [ $# -lt 2 ] || [ $# -gt 3 ] || [ ! -f "$readme" ] || [ ! -f "$table" ]; then
    echo "usage: readme_sizes.sh README TABLE [OUT]" >&2
    exit 1
fi
if ! grep -q '^<!-- bench: begin -->$' "$readme" || ! grep -q '^<!-- bench: end -->$' "$readme"; then
    echo "readme_sizes.sh: $readme has no <!-- bench: begin --> and <!-- bench: end --> lines" >&2
    exit 1
fi
awk -v table="$table" '
    /^<!-- bench: begin -->$/ {
        print
        print "Measured by `make bench` on the sources this README comes with:"
        print "`make test` fails when a figure differs from what they measure now,"
        print "and `make readme` measures again and rewrites this table."
        print ""
        while ((getline line < table) > 0) print line
        skip = 1
        next
    }
    /^<!-- bench: end -->$/ { skip = 0 }
    !skip { print }' "$readme" > "$out.new" && mv "$out.new" "$out"
