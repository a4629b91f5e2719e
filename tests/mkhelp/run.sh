#!/bin/sh
# mkhelp on the fixture project (a README.md and a docs/ folder), for each
# case below: the help set must equal the expected one file for file and
# byte for byte, the reports on stderr the expected ones, and helpcheck must
# find no problem and give no warning.
# Usage: run.sh BUILD_DIR.  MKHELP_REGEN=1 writes the expected output anew
# from what mkhelp makes now (look at the diff before committing it).
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkhelp=$build/tools/mkhelp/mkhelp
helpcheck=$build/tools/helpcheck/helpcheck
. "$(dirname "$0")/../skip.sh"
[ -x "$mkhelp" ] || skip "mkhelp is not built: install libcmark-gfm-dev and libcmark-gfm-extensions-dev (tools/install-deps.sh): skipped"
work=$(mktemp -d "${TMPDIR:-/tmp}/mkhelp-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# case NAME ARGS...: the files of the project, given relative to here, so
# that the reports name them the same way wherever the tree lies.
case_() {
    name=$1; shift
    (cd "$here" && "$mkhelp" -o "$work/$name" "$@" project/README.md project/docs/install.md \
        project/docs/guide.md 2>"$work/$name.stderr")
    rc=$?
    grep -v '^mkhelp: [0-9]* files in ' "$work/$name.stderr" > "$work/$name.reports"
    if [ "$MKHELP_REGEN" = 1 ]; then
        rm -rf "$here/expected/$name"; mkdir -p "$here/expected"
        cp -r "$work/$name" "$here/expected/$name"
        cp "$work/$name.reports" "$here/expected/$name.reports"
        echo "$name: expected output written"
    fi
    [ $rc = 0 ] || { echo "FAIL $name: mkhelp exit code $rc"; cat "$work/$name.stderr"; failed=1; }
    # diff -r: a file only on one side, or any byte different
    if ! diff -r "$here/expected/$name" "$work/$name" >"$work/$name.diff"; then
        echo "FAIL $name: the help set differs from tests/mkhelp/expected/$name:"
        head -40 "$work/$name.diff"; failed=1
    fi
    diff "$here/expected/$name.reports" "$work/$name.reports" || { echo "FAIL $name: other reports"; failed=1; }
    "$helpcheck" "$work/$name" >"$work/$name.check" 2>&1
    rc=$?
    if [ $rc != 0 ] || ! grep -q ' 0 problems$' "$work/$name.check"; then
        echo "FAIL $name: helpcheck exit code $rc:"; cat "$work/$name.check"; failed=1
    fi
    [ "$(grep -c 'warning' "$work/$name.check")" = 0 ] || { echo "FAIL $name: helpcheck warns:"; cat "$work/$name.check"; failed=1; }
    echo "$name: $(tail -1 "$work/$name.check")"
}

case_ first                      # START.TXT is README.md
case_ index --index              # START.TXT lists every document and heading
[ $failed = 0 ] && echo "mkhelp: all cases as expected"
exit $failed
