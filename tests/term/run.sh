#!/bin/sh
# The terminal edition in a real terminal (tmux, 80 x 25): the first page
# with its status line, PgDn, Down, Enter, Left, Alt+P to a file, Esc, and a
# clean exit; and the message of a help set without START.TXT.
# Usage: run.sh PATH/TO/pophelp-term
term=$1
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
[ -x "$term" ] || { echo "no terminal edition at $term" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pophelp-term-XXXXXX")
session="pophelp-term-$$"
trap 'tmux kill-session -t "$session" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $1" >&2; echo "--- screen:" >&2; cat "$work/screen" >&2; exit 1; }

# A help set of its own: a 30-line index with two links, and their targets.
mkdir "$work/help"
{
    printf 'Fixture index\r\n'
    printf '<FIRST.TXT>  <SECOND.TXT>\r\n'
    i=3; while [ $i -le 30 ]; do printf 'index line %d\r\n' $i; i=$((i + 1)); done
} > "$work/help/START.TXT"
printf 'The first document\r\n<START.TXT>\r\n' > "$work/help/FIRST.TXT"
printf 'The second document\r\n<START.TXT>\r\n' > "$work/help/SECOND.TXT"

# Without START.TXT: the DOS program's message, exit code 1.
mkdir "$work/none"
out=$("$term" "$work/none"); rc=$?
[ "$rc" = 1 ] || { echo "FAIL: exit code $rc without START.TXT" >&2; exit 1; }
case "$out" in "START.TXT: FILE NOT FOUND"*) ;; *) echo "FAIL: said '$out'" >&2; exit 1;; esac

tmux new-session -d -s "$session" -x 80 -y 25 \
    "'$term' --print '$work/printer' '$work/help'; echo \"EXIT:\$?\"; sleep 30"

capture() { tmux capture-pane -p -t "$session" > "$work/screen"; }
# Waits until line $1 of the screen holds $2 (a grep pattern).
wait_row() {
    n=0
    while [ $n -lt 50 ]; do
        capture
        sed -n "$1p" "$work/screen" | grep -q -- "$2" && return 0
        sleep 0.1; n=$((n + 1))
    done
    fail "row $1 never showed '$2'"
}
key() { tmux send-keys -t "$session" "$@"; }

wait_row 25 'Screen 1 of 2  FILE: START.TXT  *F1=HELP'
wait_row 1 '^Fixture index'
wait_row 2 '^<FIRST.TXT>  <SECOND.TXT>'

key PgDn
wait_row 25 'Screen 2 of 2  FILE: START.TXT'
wait_row 1 '^index line 25'

key PgUp
wait_row 25 'Screen 1 of 2  FILE: START.TXT'
key Down                          # from FIRST.TXT to SECOND.TXT, same line
sleep 0.3
key Enter
wait_row 25 'Screen 1 of 1  FILE: SECOND.TXT'
wait_row 1 '^The second document'

key Left
wait_row 25 'Screen 1 of 2  FILE: START.TXT'

key M-p                           # Alt+P: the printout goes to the file
n=0; while [ $n -lt 50 ] && ! grep -q 'index line 30' "$work/printer" 2>/dev/null; do
    sleep 0.1; n=$((n + 1)); done
head -1 "$work/printer" | grep -q '^Fixture index' || fail "printout: $(head -c 80 "$work/printer")"
[ "$(tail -c 1 "$work/printer" | od -An -c | tr -d ' ')" = '\f' ] || fail "printout does not end in a form feed"

key Escape
wait_row 1 '^EXIT:0'
capture
grep -q 'FILE:' "$work/screen" && fail "the viewer is still on the screen after Esc"
echo "terminal edition: all checks passed"
