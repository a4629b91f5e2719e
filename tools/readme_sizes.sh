#!/bin/sh
# Puts `make bench`'s table into README.md: everything between the lines
# "<!-- bench: begin -->" and "<!-- bench: end -->" becomes the table in
# TABLE and a line naming the commit it was measured on.  The rest of the
# README stays byte for byte.  `make readme` runs it on a fresh bench.
# Usage: readme_sizes.sh README TABLE COMMIT
readme=$1 table=$2 commit=$3
if [ $# -ne 3 ] || [ ! -f "$readme" ] || [ ! -f "$table" ]; then
    echo "usage: readme_sizes.sh README TABLE COMMIT" >&2
    exit 1
fi
if ! grep -q '^<!-- bench: begin -->$' "$readme" || ! grep -q '^<!-- bench: end -->$' "$readme"; then
    echo "readme_sizes.sh: $readme has no <!-- bench: begin --> and <!-- bench: end --> lines" >&2
    exit 1
fi
awk -v table="$table" -v commit="$commit" '
    /^<!-- bench: begin -->$/ {
        print
        print "Measured by `make bench` on commit " commit "; `make readme` measures"
        print "again and rewrites this table."
        print ""
        while ((getline line < table) > 0) print line
        skip = 1
        next
    }
    /^<!-- bench: end -->$/ { skip = 0 }
    !skip { print }' "$readme" > "$readme.new" && mv "$readme.new" "$readme"
