#!/bin/sh
# `make run [HELP=DIR]`: PopHelp on a help set (the shipped one unless DIR
# is given).  With a display, DOSBox in a window with PopHelp resident (and,
# on the shipped help set, the context-help demo running); without one, the
# terminal edition in this terminal.  The help set is copied onto a drive of
# our own, which is all this script ever removes.
# Usage: run.sh [--check] [BUILD [DIR]]; --check only checks DIR (before
# the build: BUILD need not exist yet).
set -e
check=""
if [ "$1" = --check ]; then check=1; shift; fi
top=$(cd "$(dirname "$0")/.." && pwd)
help=${2:-$top/helpset}
if [ ! -d "$help" ]; then
    echo "make run: $help is not a directory (HELP= names a help set)" >&2
    exit 1
fi
help=$(cd "$help" && pwd)
# PopHelp takes START.TXT from its directory or from STA\, in any case, as
# DOSBox and the terminal edition find it; without it nothing would be
# resident while the hint said so.
entries() { ls -a "$1" 2>/dev/null | grep -ix -- "$2" || true; }
has_start() {
    for f in $(entries "$1" START.TXT); do [ -f "$1/$f" ] && return 0; done
    for d in $(entries "$1" STA); do
        for f in $(entries "$1/$d" START.TXT); do [ -f "$1/$d/$f" ] && return 0; done
    done
    return 1
}
if ! has_start "$help"; then
    echo "make run: no START.TXT in $help: PopHelp does not start without it" \
         "(helpset/STARTER/ has one to copy)" >&2
    exit 1
fi
[ -z "$check" ] || exit 0
build=$(cd "${1:-build}" && pwd)
com="$build/dos/POPHELP.COM"
demo="$build/dos/DEMO.COM"
term="$build/tools/term/pophelp-term"
printout="$build/PRINTOUT.TXT"
[ "$help" = "$top/helpset" ] || demo=""

if [ -n "$DISPLAY" ] && command -v dosbox >/dev/null 2>&1 && [ -f "$com" ]; then
    drive=$(mktemp -d "${TMPDIR:-/tmp}/pophelp-run-XXXXXX")
    trap 'rm -rf "$drive"' EXIT
    cp -r "$help"/. "$drive"/
    cp "$com" "$drive"/
    [ -f "$demo" ] && cp "$demo" "$drive"/ || demo=""
    conf="$drive/dosbox.conf"
    # cycles=auto: a fixed speed in real mode, so DOSBox idles while the
    # program waits for a key instead of keeping a core busy.
    {
        echo "[sdl]"; echo "output=surface"
        echo "[dosbox]"; echo "machine=svga_s3"
        echo "[cpu]"; echo "core=normal"; echo "cycles=auto"
        echo "[autoexec]"
        echo "mount c \"$drive\""
        echo "c:"
        echo "POPHELP"
        if [ -n "$demo" ]; then echo "DEMO"; fi
    } > "$conf"
    if [ -n "$demo" ]; then
        echo "DOSBox: DEMO.COM with PopHelp resident; Ctrl+Backspace opens the help on a field, Esc closes it, Ctrl+F9 leaves DOSBox."
    else
        echo "DOSBox: PopHelp resident on $help; Ctrl+Backspace opens it, Esc closes it, Ctrl+F9 leaves DOSBox."
    fi
    log="$build/run-dosbox.log"
    # x11 only: without it SDL falls back to drawing in this terminal when
    # the display cannot be opened, with its output in the log, unseen.
    # DOSBox ends with exit code 0 even when it could not start.
    dosbox_once() {
        rc=0
        SDL_VIDEODRIVER=x11 dosbox -conf "$conf" >"$log" 2>&1 || rc=$?
        why=$(sed -n 's/^Exit to error: //p' "$log" | head -1)
    }
    dosbox_once
    # An X server that resets when its last client leaves (Xvfb started
    # without -noreset) refuses a client that comes just then: once more.
    case "$why" in *"Can't init SDL"*) dosbox_once; again=1 ;; *) again="" ;; esac
    if [ -n "$why" ] || [ "$rc" != 0 ]; then
        echo "make run: DOSBox failed (${why:-exit code $rc}); its messages are in $log" >&2
        case "$why" in *"Can't init SDL"*)
            echo "make run: DOSBox could not open the display $DISPLAY${again:+, twice}. An X server" \
                 "that resets when its last client leaves (Xvfb without -noreset) does this:" \
                 "keep a client open on it, or start Xvfb with -noreset." >&2 ;;
        esac
        exit 1
    fi
elif [ -x "$term" ]; then
    echo "Terminal edition on $help: Esc leaves, Alt+P prints to $printout."
    exec "$term" --print "$printout" "$help"
else
    echo "make run: nothing to run (need $com with a display, or $term)" >&2
    exit 1
fi
