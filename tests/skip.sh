# Sourced by the test scripts: `skip REASON` says why the test is skipped,
# on stdout and where ctest prints it after the run (tools/skipped.sh), and
# ends it with exit code 77, ctest's "skipped".
skip() {
    echo "$1"
    if [ -n "$POPHELP_SKIPPED" ] && [ -d "$POPHELP_SKIPPED" ]; then
        printf '%s\t%s\n' "${POPHELP_TEST:-$(basename "$0")}" "$1" > "$POPHELP_SKIPPED/$$"
    fi
    exit 77
}
