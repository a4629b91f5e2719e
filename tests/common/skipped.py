"""A test that cannot run here: its reason on stdout and where ctest prints
it after the run (tools/skipped.sh), then exit code 77, ctest's "skipped"."""
import os
import sys

SKIP = 77


def skip(reason):
    print(reason)
    sys.stdout.flush()
    where = os.environ.get("POPHELP_SKIPPED")
    if where and os.path.isdir(where):
        name = os.environ.get("POPHELP_TEST") or os.path.basename(sys.argv[0])
        with open(os.path.join(where, str(os.getpid())), "w") as f:
            f.write("%s\t%s\n" % (name, reason))
    sys.exit(SKIP)
