"""make run HELP=DIR with a display (tools/run.sh): DOSBox on a copy of the
author's help set with PopHelp resident, a one-line hint on the console,
Ctrl+F9 to leave; afterwards the copy is gone and the author's directory is
as it was."""
import os
import subprocess
import tempfile
import unittest

import screen

SOURCE = os.environ.get("POPHELP_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("POPHELP_BUILD", os.path.join(SOURCE, "build"))


def tree(top):
    """Every file below top with its bytes, and every directory."""
    out = {}
    for root, dirs, files in os.walk(top):
        for d in dirs:
            out[os.path.relpath(os.path.join(root, d), top) + "/"] = None
        for f in files:
            with open(os.path.join(root, f), "rb") as fh:
                out[os.path.relpath(os.path.join(root, f), top)] = fh.read()
    return out


class MakeRun(unittest.TestCase):
    def test_dosbox_on_a_help_set_of_ones_own(self):
        glyphs = screen.load_glyphs()
        work = tempfile.mkdtemp(prefix="pophelp-makerun-")
        self.addCleanup(subprocess.run, ["rm", "-rf", work])
        help_dir, tmp = os.path.join(work, "my help"), os.path.join(work, "tmp")
        os.makedirs(os.path.join(help_dir, "SUB"))
        os.makedirs(tmp)
        files = {"START.TXT": b"My own help set\r\n<OTHER.TXT>\r\n",
                 "OTHER.TXT": b"The other page\r\n", "SUB/NOTE.TXT": b"note\r\n"}
        for name, data in files.items():
            with open(os.path.join(help_dir, name), "wb") as f:
                f.write(data)
        before = tree(help_dir)

        # An X server of our own; run.sh finds it through DISPLAY.  -noreset:
        # else the server resets when our first xdotool call disconnects, and
        # a DOSBox connecting just then cannot open the display.
        r, w = os.pipe()
        xvfb = subprocess.Popen(["timeout", "-k", "2", "120", "Xvfb", "-displayfd", str(w),
                                 "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"],
                                pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        os.close(w)
        self.addCleanup(screen.end_process, xvfb.pid)
        with os.fdopen(r) as f:
            display = ":" + f.readline().strip()
        env = dict(os.environ, DISPLAY=display, TMPDIR=tmp, HOME=work, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        run = subprocess.Popen(["timeout", "-k", "2", "100", "sh", os.path.join(SOURCE, "tools", "run.sh"),
                                BUILD, help_dir], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
        self.addCleanup(screen.end_process, run.pid)
        hint = run.stdout.readline().decode()
        self.assertEqual(hint, "DOSBox: PopHelp resident on %s; Ctrl+Backspace opens it, Esc closes it,"
                               " Ctrl+F9 leaves DOSBox.\n" % help_dir)

        # The DOSBox window, driven as the author would.
        s = screen.Interactive(root=tmp)
        s.display = display
        def window():
            if run.poll() is not None:       # run.sh ended: say why, not just "no window"
                self.fail("make run ended with exit code %s before its window showed: %s"
                          % (run.returncode, run.stderr.read().decode()))
            return s._find_window()
        s.wid = screen.wait_until("the DOSBox window", window, 60)
        s.wait_text("Exit -- ESC", timeout=20, glyphs=glyphs)
        s.keys("ctrl+BackSpace")
        got = s.wait_text("FILE: START.TXT", timeout=20, glyphs=glyphs)
        self.assertEqual(got.text(0).rstrip(), "My own help set")
        self.assertEqual(got.text(1).rstrip(), "<OTHER.TXT>")
        s.keys("Return")
        self.assertEqual(s.wait_text("FILE: OTHER.TXT", timeout=30, glyphs=glyphs).text(0).rstrip(),
                         "The other page")
        s.keys("Escape")
        s.wait_text("Exit -- ESC", timeout=30, glyphs=glyphs)
        s.keys("ctrl+F9")
        self.assertEqual(run.wait(timeout=30), 0, run.stderr.read().decode())

        # The drive run.sh made is gone; the author's files are as they were.
        self.assertEqual(os.listdir(tmp), [])
        self.assertEqual(tree(help_dir), before)

    def test_dosbox_that_cannot_start_says_so(self):
        work = tempfile.mkdtemp(prefix="pophelp-makerun-")
        self.addCleanup(subprocess.run, ["rm", "-rf", work])
        tmp = os.path.join(work, "tmp")
        os.makedirs(tmp)
        env = dict(os.environ, DISPLAY=":4093", TMPDIR=tmp, HOME=work, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        p = subprocess.run(["timeout", "60", "sh", os.path.join(SOURCE, "tools", "run.sh"), BUILD],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(p.returncode, 1)
        self.assertRegex(p.stderr.decode(), r"^make run: DOSBox failed \(Can't init SDL .*\); "
                                            r"its messages are in .*/run-dosbox\.log\n$")
        self.assertEqual(os.listdir(tmp), [])


if __name__ == "__main__":
    unittest.main()
