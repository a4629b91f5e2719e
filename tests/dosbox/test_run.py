"""make run HELP=DIR with a display (tools/run.sh): DOSBox on a copy of the
author's help set with PopHelp resident, a one-line hint on the console,
Ctrl+F9 to leave; afterwards the copy is gone and the author's directory is
as it was.  A help set without START.TXT is refused before anything is
built or started; the first make run says it is building, and builds only
what it runs and the tools for authors."""
import os
import shutil
import subprocess
import tempfile
import unittest

import pace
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
        pace.watch(xvfb.pid)                 # the waits count the time its DOSBox had
        self.addCleanup(pace.unwatch, xvfb.pid)
        with os.fdopen(r) as f:
            display = ":" + f.readline().strip()
        env = dict(os.environ, DISPLAY=display, TMPDIR=tmp, HOME=work, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        run = subprocess.Popen(["timeout", "-k", "2", "100", "sh", os.path.join(SOURCE, "tools", "run.sh"),
                                BUILD, help_dir], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
        self.addCleanup(screen.end_process, run.pid)
        pace.watch(run.pid)
        self.addCleanup(pace.unwatch, run.pid)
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
                                            r"its messages are in .*/run-dosbox\.log\n"
                                            r"make run: DOSBox could not open the display :4093, twice\. "
                                            r"An X server that resets when its last client leaves \(Xvfb "
                                            r"without -noreset\) does this: keep a client open on it, or "
                                            r"start Xvfb with -noreset\.\n$")
        self.assertEqual(os.listdir(tmp), [])

    def test_a_display_refused_once_is_tried_again(self):
        # A dosbox of our own on PATH, that fails as DOSBox does on a display
        # it cannot open (a message, exit code 0) the first FAILS times.
        # (times refused, what it says then, calls expected, exit code, stderr)
        refused = "Exit to error: Can't init SDL Couldn't open X11 display"
        cases = [
            (1, refused, 2, 0, ""),
            (2, refused, 2, 1, "make run: DOSBox could not open the display :77, twice."),
            (1, "Exit to error: Unable to open a mixer", 1, 1,
             "make run: DOSBox failed (Unable to open a mixer)"),
        ]
        for fails, message, calls, code, said in cases:
            with self.subTest(fails=fails, message=message):
                work = tempfile.mkdtemp(prefix="pophelp-makerun-")
                self.addCleanup(shutil.rmtree, work, True)
                fake, tmp = os.path.join(work, "bin"), os.path.join(work, "tmp")
                os.makedirs(fake)
                os.makedirs(tmp)
                with open(os.path.join(fake, "dosbox"), "w") as f:
                    f.write('#!/bin/sh\necho run >> "%s/calls"\n'
                            '[ "$(wc -l < "%s/calls")" -gt %d ] || echo "%s"\nexit 0\n'
                            % (work, work, fails, message))
                os.chmod(os.path.join(fake, "dosbox"), 0o755)
                env = dict(os.environ, DISPLAY=":77", TMPDIR=tmp, HOME=work,
                           PATH=fake + os.pathsep + os.environ["PATH"])
                p = subprocess.run(["timeout", "60", "sh", os.path.join(SOURCE, "tools", "run.sh"), BUILD],
                                   env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                err = p.stderr.decode()
                self.assertEqual(p.returncode, code, err)
                with open(os.path.join(work, "calls")) as f:
                    self.assertEqual(len(f.read().splitlines()), calls)
                if said:
                    self.assertIn(said, err)
                else:
                    self.assertEqual(err, "")
                self.assertTrue(p.stdout.decode().startswith("DOSBox: DEMO.COM with PopHelp resident"))
                self.assertEqual(os.listdir(tmp), [])


    def test_a_help_set_without_start_txt_is_refused_before_anything_starts(self):
        # (files of the help set, whether run.sh takes it).  DOSBox on a
        # display that does not exist shows that it went on to start it.
        cases = [
            ({"HELP.TXT": b"keys\r\n", "OTHER.TXT": b"x\r\n"}, False),
            ({"START/NOTE.TXT": b"x\r\n", "START.TX": b"x\r\n"}, False),
            ({"STA/START.TXT/NOTE.TXT": b"a directory, not the file\r\n"}, False),
            ({"start.txt": b"any case, as DOS finds it\r\n"}, True),
            ({"sta/Start.Txt": b"the three-letter directory\r\n"}, True),
        ]
        for files, taken in cases:
            with self.subTest(files=sorted(files)):
                work = tempfile.mkdtemp(prefix="pophelp-makerun-")
                self.addCleanup(shutil.rmtree, work, True)
                help_dir, tmp = os.path.join(work, "new set"), os.path.join(work, "tmp")
                os.makedirs(tmp)
                for name, data in files.items():
                    os.makedirs(os.path.dirname(os.path.join(help_dir, name)), exist_ok=True)
                    with open(os.path.join(help_dir, name), "wb") as f:
                        f.write(data)
                env = dict(os.environ, DISPLAY=":4093", TMPDIR=tmp, HOME=work, SDL_AUDIODRIVER="dummy")
                env.pop("SDL_VIDEODRIVER", None)
                p = subprocess.run(["timeout", "60", "sh", os.path.join(SOURCE, "tools", "run.sh"),
                                    BUILD, help_dir], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
                err = p.stderr.decode()
                self.assertEqual(p.returncode, 1, err)
                if taken:
                    self.assertRegex(err, r"^make run: DOSBox failed \(")
                else:
                    self.assertEqual(err, "make run: no START.TXT in %s: PopHelp does not start without"
                                          " it (helpset/STARTER/ has one to copy)\n" % help_dir)
                    self.assertEqual(p.stdout, b"", "no hint of a resident PopHelp")
                self.assertEqual(os.listdir(tmp), [], "no drive made for DOSBox")

                # make run checks before it builds: nothing said of a build
                # into a build directory that is never made.
                if not taken:
                    build = os.path.join(work, "build")
                    p = subprocess.run(["timeout", "60", "make", "-s", "-C", SOURCE, "run",
                                        "BUILD=" + build, "HELP=" + help_dir], env=env,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    self.assertEqual(p.returncode, 2)
                    self.assertEqual(p.stdout, b"")
                    self.assertIn("make run: no START.TXT in %s" % help_dir, p.stderr.decode())
                    self.assertFalse(os.path.exists(build))

    def test_first_make_run_says_it_builds_and_builds_only_what_it_runs(self):
        work = tempfile.mkdtemp(prefix="pophelp-makerun-")
        self.addCleanup(shutil.rmtree, work, True)
        build, tmp = os.path.join(work, "build"), os.path.join(work, "tmp")
        os.makedirs(tmp)
        env = dict(os.environ, DISPLAY=":4093", TMPDIR=tmp, HOME=work, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        p = subprocess.Popen(["timeout", "600", "make", "-s", "-C", SOURCE, "run", "BUILD=" + build],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             start_new_session=True)
        self.addCleanup(screen.end_process, p.pid)
        # The line comes before the build, not after it.
        first = p.stdout.readline().decode()
        self.assertEqual(first, "make run: building POPHELP.COM, DEMO.COM, the terminal edition and the"
                                " tools for authors (about 10 seconds the first time); the log is"
                                " %s/run-build.log\n" % build)
        self.assertFalse(os.path.exists(os.path.join(build, "dos", "POPHELP.COM")))
        out, err = p.communicate(timeout=600)
        # DOSBox cannot open that display: the build is done by then.
        self.assertEqual(p.returncode, 2, err.decode())
        self.assertEqual(out.decode(), "DOSBox: DEMO.COM with PopHelp resident; Ctrl+Backspace opens the"
                                       " help on a field, Esc closes it, Ctrl+F9 leaves DOSBox.\n")
        self.assertIn("make run: DOSBox failed", err.decode())
        # What it runs, and the tools an author runs next.
        for made in ("dos/POPHELP.COM", "dos/DEMO.COM", "tools/term/pophelp-term", "run-build.log",
                     "tools/helpcheck/helpcheck", "tools/mkscreen/mkscreen"):
            self.assertTrue(os.path.isfile(os.path.join(build, made)), made)
        # Nothing else of the tree: no tests, test programs, other tools, package.
        for other in ("test_helpset", "dos/MCBWALK.COM", "dos/POPCFG.COM", "tools/popcfg/popcfg", "dist"):
            self.assertFalse(os.path.exists(os.path.join(build, other)), other)


if __name__ == "__main__":
    unittest.main()
