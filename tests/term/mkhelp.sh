#!/bin/sh
# A help set made by mkhelp from the fixture project (tests/mkhelp/project),
# in the terminal edition (tmux, 80 x 25): links to headings open the page
# that holds the heading with its line highlighted, in another document
# (INSTALL.TXT, mid-page) and in the second part of a split one (GUIDE#2.TXT,
# page 2); and Left comes back to the link.
# Usage: mkhelp.sh PATH/TO/pophelp-term PATH/TO/mkhelp
term=$1
mkhelp=$2
. "$(dirname "$0")/../skip.sh"
command -v tmux >/dev/null 2>&1 || skip "tmux is not installed: skipped"
[ -x "$mkhelp" ] || skip "mkhelp is not built: install libcmark-gfm-dev and libcmark-gfm-extensions-dev: skipped"
[ -x "$term" ] || { echo "no terminal edition at $term" >&2; exit 1; }
project=$(cd "$(dirname "$0")/../mkhelp/project" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/pophelp-mkhelp-XXXXXX")
session="pophelp-mkhelp-$$"
# -e: with the colours, to tell the highlighted line (the selection colour,
# red background: SGR 41) from the page (blue: 44).
capture_opts=-e
. "$(dirname "$0")/tmux.sh"

"$mkhelp" -o "$work/help" "$project/README.md" "$project/docs/install.md" "$project/docs/guide.md" \
    2>/dev/null || { echo "FAIL: mkhelp exit code $?" >&2; exit 1; }

tmux new-session -d -s "$session" -x 80 -y 25 "'$term' '$work/help'; echo \"EXIT:\$?\"; sleep 30"
esc=$(printf '\033')
selected="${esc}\[[0-9;]*m${esc}\[41m"     # what the terminal edition writes before a highlighted run

wait_row 25 'Screen 1 of 3  FILE: START.TXT'
# The first link of the page is selected: "Installing <INSTALL.TXT 1 7>".
wait_row 6 "${selected}<INSTALL.TXT 1 7>"
key Enter
wait_row 25 'Screen 1 of 1  FILE: INSTALL.TXT'
wait_row 7 "^${selected}  Requirements"
sed -n 8p "$work/screen" | grep -q "41m" && fail "the line under the heading is highlighted too"

key Left
wait_row 25 'Screen 1 of 3  FILE: START.TXT'
wait_row 6 "${selected}<INSTALL.TXT 1 7>"
key Down
key Down                          # the user guide, then its macros
wait_row 7 "${selected}<GUIDE#2.TXT 2 1>"
key Enter
wait_row 25 'Screen 2 of 2  FILE: GUIDE#2.TXT'
wait_row 1 "^${selected}  Keyboard macros"
wait_row 2 '^[^ ]*  ───────────────'

key Escape
wait_row 1 "^EXIT:0"
echo "mkhelp help set in the terminal edition: all checks passed"
