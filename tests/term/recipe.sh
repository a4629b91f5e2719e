#!/bin/sh
# The author's recipe of README's "Writing help" and AUTHOR.TXT, typed as
# written in a fresh copy of the source tree (no build yet): copy the
# starter set, `make run HELP=myhelp` (without a display: the terminal
# edition, in tmux), then helpcheck on the set, which that make run built.
# Usage: recipe.sh SOURCE
src=$1
# As typed at a shell: not inside the make that runs `make test`.
unset MAKEFLAGS MFLAGS MAKELEVEL
. "$(dirname "$0")/../skip.sh"
command -v tmux >/dev/null 2>&1 || skip "tmux is not installed: skipped"
command -v git >/dev/null 2>&1 || skip "git is not installed: skipped"

work=$(mktemp -d "${TMPDIR:-/tmp}/pophelp-recipe-XXXXXX")
session="pophelp-recipe-$$"
. "$(dirname "$0")/tmux.sh"

# A fresh clone holds the files git knows; this tree's own changes count.
mkdir "$work/clone"
(cd "$src" && git ls-files -z --cached --others --exclude-standard | tar -cf - --null -T -) |
    (cd "$work/clone" && tar -xf -) || { echo "FAIL: could not copy the source tree" >&2; exit 1; }
[ ! -e "$work/clone/build" ] || { echo "FAIL: the copy has a build" >&2; exit 1; }

# The commands as README and AUTHOR.TXT give them, one after the other.
for file in README.md helpset/AUTHOR.TXT; do
    tr -d '\r' < "$src/$file" > "$work/text"
    for line in "cp -r helpset/STARTER myhelp" "make run HELP=myhelp" "build/tools/helpcheck/helpcheck myhelp"; do
        grep -q "^ *$line\$" "$work/text" || { echo "FAIL: $file does not say '$line'" >&2; exit 1; }
    done
    sed -n '/^ *cp -r helpset\/STARTER myhelp$/{n;/^ *make run HELP=myhelp$/{n;/^ *build\/tools\/helpcheck\/helpcheck myhelp$/p;};}' \
        "$work/text" | grep -q . || { echo "FAIL: $file gives the three commands in another order" >&2; exit 1; }
done

# JOBS: the Makefile's own setting, kept small beside the other tests.
tmux new-session -d -s "$session" -x 80 -y 25 -c "$work/clone" \
    "unset DISPLAY; export JOBS=4; cp -r helpset/STARTER myhelp && make run HELP=myhelp; echo \"EXIT:\$?\" > '$work/rc'; sleep 60"
n=0
while [ $n -lt 3000 ] && [ ! -f "$work/rc" ]; do      # the build, up to 5 minutes
    capture
    grep -q 'FILE: START.TXT' "$work/screen" && break
    sleep 0.1; n=$((n + 1))
done
[ -f "$work/rc" ] && fail "make run ended: $(cat "$work/rc")"
wait_row 25 'FILE: START.TXT'
wait_row 1 "^$(head -1 "$src/helpset/STARTER/START.TXT" | tr -d '\r' | sed 's/[][\.*^$]/\\&/g')"
key Escape
n=0; while [ $n -lt 300 ] && [ ! -f "$work/rc" ]; do sleep 0.1; n=$((n + 1)); done
[ "$(cat "$work/rc" 2>/dev/null)" = "EXIT:0" ] || fail "make run: $(cat "$work/rc" 2>/dev/null)"

cd "$work/clone" || exit 1
out=$(build/tools/helpcheck/helpcheck myhelp 2>&1); rc=$?
[ "$rc" = 0 ] || { echo "FAIL: helpcheck exit code $rc: $out" >&2; exit 1; }
[ "$out" = "helpcheck: 2 documents, 2 links, 0 problems" ] ||
    { echo "FAIL: helpcheck on the starter set said: $out" >&2; exit 1; }
# The other tools the recipes name are there too.
build/tools/mkscreen/mkscreen 2>/dev/null; [ $? != 127 ] || { echo "FAIL: no mkscreen" >&2; exit 1; }
if [ -d build/tools/mkhelp ]; then
    build/tools/mkhelp/mkhelp --help >/dev/null || { echo "FAIL: mkhelp --help" >&2; exit 1; }
fi
# The Markdown recipe's first command, and mkhelp on a project of Markdown
# files as the second one gives it (README.md and docs/*.md).
out=$(JOBS=4 make tools 2>&1) || { echo "FAIL: make tools: $out" >&2; exit 1; }
[ "$out" = "make tools: building helpcheck, mkscreen and mkhelp; the log is build/tools-build.log" ] ||
    { echo "FAIL: make tools said: $out" >&2; exit 1; }
if [ -d build/tools/mkhelp ]; then
    (cd tests/mkhelp/project && ../../../build/tools/mkhelp/mkhelp -o ../../../md README.md docs/*.md) ||
        { echo "FAIL: mkhelp on the fixture project" >&2; exit 1; }
    build/tools/helpcheck/helpcheck md >/dev/null || { echo "FAIL: helpcheck on mkhelp's set" >&2; exit 1; }
fi
cmp -s myhelp/START.TXT helpset/STARTER/START.TXT || { echo "FAIL: the author's set changed" >&2; exit 1; }
echo "the author's recipe works from a fresh clone"
