#!/bin/sh
# Find in the terminal edition (tmux, 80 x 25): Alt+F (ESC then f) and /
# open the prompt with the last text, Enter finds a word that only the
# documents two links away hold, F3 and n the next one in another document,
# "not found" for a word nowhere, Left back, Esc.
# Usage: find.sh PATH/TO/pophelp-term
term=$1
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
[ -x "$term" ] || { echo "no terminal edition at $term" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pophelp-term-XXXXXX")
session="pophelp-find-$$"
. "$(dirname "$0")/tmux.sh"

mkdir "$work/help"
printf 'Find fixture\r\n<FIRST.TXT>\r\n' > "$work/help/START.TXT"
printf 'The first document\r\n<SECOND.TXT>\r\n' > "$work/help/FIRST.TXT"
printf 'The second document\r\n\r\nhere the quokka lives\r\n' > "$work/help/SECOND.TXT"
printf 'The third document\r\nanother Quokka\r\n' > "$work/help/THIRD.TXT"

tmux new-session -d -s "$session" -x 80 -y 25 "'$term' '$work/help'; echo \"EXIT:\$?\"; sleep 30"
wait_row 25 'FILE: START.TXT'

key M-f
wait_row 25 '^Find: *$'
key -l quokka
wait_row 25 '^Find: quokka *$'
key Enter
wait_row 25 'FILE: SECOND.TXT'
wait_row 3 '^here the quokka lives'

key F3
wait_row 25 'FILE: THIRD.TXT'
wait_row 2 '^another Quokka'

key n                              # round to the second document again
wait_row 25 'FILE: SECOND.TXT'

key /
wait_row 25 '^Find: quokka *$'     # the last text, selected: typing replaces it
key -l wombat
wait_row 25 '^Find: wombat *$'
key Enter
wait_row 25 '^not found *$'
wait_row 25 'FILE: SECOND.TXT'     # a moment later the status line is back

key Left
wait_row 25 'FILE: THIRD.TXT'
key Left
wait_row 25 'FILE: SECOND.TXT'
key Left
wait_row 25 'FILE: START.TXT'
key Escape
wait_row 1 '^EXIT:0'
echo "terminal edition, Find: all checks passed"
