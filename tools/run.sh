#!/bin/sh
# `make run`: PopHelp with its own help set.  With a display, DOSBox in a
# window with PopHelp resident and the context-help demo running; without
# one, the terminal edition in this terminal.
set -e
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
com="$build/dos/POPHELP.COM"
demo="$build/dos/DEMO.COM"
term="$build/tools/term/pophelp-term"

if [ -n "$DISPLAY" ] && command -v dosbox >/dev/null 2>&1 && [ -f "$com" ]; then
    drive=$(mktemp -d "${TMPDIR:-/tmp}/pophelp-run-XXXXXX")
    trap 'rm -rf "$drive"' EXIT
    cp -r "$top"/helpset/. "$drive"/
    cp "$com" "$drive"/
    [ -f "$demo" ] && cp "$demo" "$drive"/
    conf="$drive/dosbox.conf"
    {
        echo "[sdl]"; echo "output=surface"
        echo "[dosbox]"; echo "machine=svga_s3"
        echo "[cpu]"; echo "core=normal"; echo "cycles=max"
        echo "[autoexec]"
        echo "mount c \"$drive\""
        echo "c:"
        echo "POPHELP"
        [ -f "$demo" ] && echo "DEMO"
    } > "$conf"
    echo "PopHelp is resident in the DOSBox window."
    echo "Press Ctrl+Backspace there to open the help viewer, Esc to close it."
    [ -f "$demo" ] && echo "DEMO.COM is running: move between its fields and press Ctrl+Backspace for that field's help."
    dosbox -conf "$conf" >/dev/null 2>&1
elif [ -x "$term" ]; then
    echo "No display: the terminal edition of PopHelp on the shipped help set (Esc leaves)."
    exec "$term" "$top/helpset"
else
    echo "make run: nothing to run yet (need $com with a display, or $term)" >&2
    exit 1
fi
