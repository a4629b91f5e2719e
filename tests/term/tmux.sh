# What the terminal-edition tests share: a tmux server of their own, a
# failure that shows the screen, and waits for a row's text.  Sourced after
# $work (a scratch directory, removed at exit) and $session are set;
# $capture_opts adds options to capture-pane (-e: with the colours).
# A tmux server of our own, kept up between sessions: with the shared one, a
# session started just as another test's last session ends meets a server on
# its way out ("server exited unexpectedly").
tmux() { command tmux -S "$work/tmux" "$@"; }   # the socket goes with $work
tmux start-server \; set-option -g exit-empty off
trap 'tmux kill-server 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $1" >&2; echo "--- screen:" >&2; cat "$work/screen" >&2; exit 1; }

# shellcheck disable=SC2086
capture() { tmux capture-pane -p -J $capture_opts -t "$session" > "$work/screen"; }   # -J: a long line in one
# Waits until line $1 of the screen holds $2 (a grep pattern).
wait_row() {
    n=0
    while [ $n -lt 300 ]; do
        capture
        sed -n "$1p" "$work/screen" | grep -q -- "$2" && return 0
        sleep 0.1; n=$((n + 1))
    done
    fail "row $1 never showed '$2'"
}
key() { tmux send-keys -t "$session" "$@"; }
