#!/bin/sh
# The terminal edition in a real terminal (tmux, 80 x 25): the first page
# with its status line, PgDn, Down, Enter, Left, Alt+P to a file, Esc, and a
# clean exit that names the printout's file; the message of a help set
# without START.TXT; and the refusal of a terminal smaller than 80 x 25.
# Usage: run.sh PATH/TO/pophelp-term
term=$1
. "$(dirname "$0")/../skip.sh"
command -v tmux >/dev/null 2>&1 || skip "tmux is not installed: skipped"
[ -x "$term" ] || { echo "no terminal edition at $term" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pophelp-term-XXXXXX")
session="pophelp-term-$$"
small="pophelp-term-small-$$"
. "$(dirname "$0")/tmux.sh"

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

# Too small a terminal, in columns or in rows: a clear message, exit code 2,
# and the viewer never drawn.
for size in "79 25" "80 24"; do
    set -- $size
    tmux kill-session -t "$small" 2>/dev/null
    tmux new-session -d -s "$small" -x "$1" -y "$2" \
        "'$term' '$work/help' 2>&1; echo \"EXIT:\$?\"; sleep 30"
    n=0
    while [ $n -lt 300 ]; do
        tmux capture-pane -p -t "$small" > "$work/screen"
        grep -q '^EXIT:' "$work/screen" && break
        sleep 0.1; n=$((n + 1))
    done
    grep -q "^pophelp-term: this terminal is $1 x $2; PopHelp needs 80 x 25 or more\$" "$work/screen" ||
        fail "no refusal on $1 x $2"
    grep -q '^EXIT:2$' "$work/screen" || fail "exit code on $1 x $2"
    grep -q 'FILE:' "$work/screen" && fail "the viewer drew on $1 x $2"
done
tmux kill-session -t "$small" 2>/dev/null

tmux new-session -d -s "$session" -x 80 -y 25 \
    "'$term' --print '$work/printer' '$work/help'; echo \"EXIT:\$?\"; sleep 30"


wait_row 25 'Screen 1 of 2  FILE: START.TXT  *F1=HELP'
wait_row 1 '^Fixture index'
wait_row 2 '^<FIRST.TXT>  <SECOND.TXT>'

key PgDn
wait_row 25 'Screen 2 of 2  FILE: START.TXT'
wait_row 1 '^index line 25'

key PgUp
wait_row 25 'Screen 1 of 2  FILE: START.TXT'
key Down                          # from FIRST.TXT to SECOND.TXT, same line; the terminal
                                  # edition hands the viewer one key at a time, none lost
key Enter
wait_row 25 'Screen 1 of 1  FILE: SECOND.TXT'
wait_row 1 '^The second document'

key Left
wait_row 25 'Screen 1 of 2  FILE: START.TXT'

key M-p                           # Alt+P: the printout goes to the file
n=0; while [ $n -lt 300 ] && ! grep -q 'index line 30' "$work/printer" 2>/dev/null; do
    sleep 0.1; n=$((n + 1)); done
head -1 "$work/printer" | grep -q '^Fixture index' || fail "printout: $(head -c 80 "$work/printer")"
[ "$(tail -c 1 "$work/printer" | od -An -c | tr -d ' ')" = '\f' ] || fail "printout does not end in a form feed"

key Escape
wait_row 2 '^EXIT:0'
capture
sed -n 1p "$work/screen" | grep -q "^pophelp-term: Alt+P printed to $work/printer\$" ||
    fail "no word of where the printout went"
grep -q 'FILE:' "$work/screen" && fail "the viewer is still on the screen after Esc"

# make run without a display (tools/run.sh): the terminal edition on the help
# set it is given, with its one-line hint, printing into the build directory.
build=$(cd "$(dirname "$term")/../.." && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
tmux kill-session -t "$session" 2>/dev/null
tmux new-session -d -s "$session" -x 80 -y 25 \
    "env -u DISPLAY sh '$top/tools/run.sh' '$build' '$work/help'; echo \"EXIT:\$?\"; sleep 30"
wait_row 25 'Screen 1 of 2  FILE: START.TXT'
wait_row 1 '^Fixture index'
key Escape
wait_row 2 '^EXIT:0'
sed -n 1p "$work/screen" | grep -q "^Terminal edition on $work/help: Esc leaves, Alt+P prints to $build/PRINTOUT.TXT.\$" ||
    fail "make run's hint"
echo "terminal edition: all checks passed"
