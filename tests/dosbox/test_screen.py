"""DOSBox with a display: keys reach a DOS program and its screen reads back exactly."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from unittest import mock

import pace
import screen
from dosbox import dos_program

STATUS = "Press keys; Esc ends"


def pattern(status=STATUS):
    """The 2000 (character, attribute) cells SCRTEST shows (tests/dosbox/scrtest.cpp)."""
    cells = [((i * 7 + 3) & 0xFF, (i * 13 + i // 80) & 0xFF) for i in range(24 * 80)]
    return cells + [(ord(ch), 0x1F) for ch in status.ljust(80)]


def show(diffs):
    return "\n".join("row %d col %d: want %r got %r" % d for d in diffs[:20])


class ScreenHarness(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.glyphs = screen.load_glyphs()

    def session(self, commands):
        s = screen.Interactive(limit=90)
        self.addCleanup(s.quit)
        s.put_file("SCRTEST.COM", dos_program("SCRTEST.COM"))
        return s.start(commands)

    def test_every_character_and_attribute_reads_back_with_blinking(self):
        s = self.session(["SCRTEST"])
        got = s.wait_text(STATUS)
        self.assertTrue(got.blinking)
        self.assertEqual(got.differences(self.glyphs, pattern()), [], show(got.differences(self.glyphs, pattern())))
        # Bit 7 blinks: a cell with it set is seen coming and going.
        self.assertTrue(any(cell[3] for row in got.cells for cell in row))

    def test_bright_backgrounds_when_blinking_is_off(self):
        s = self.session(["SCRTEST I"])
        got = s.wait_text(STATUS)
        self.assertFalse(got.blinking)
        self.assertEqual(got.differences(self.glyphs, pattern()), [], show(got.differences(self.glyphs, pattern())))

    def test_real_keys_arrive_with_their_codes(self):
        s = self.session(["SCRTEST", "ECHO done"])
        s.wait_text(STATUS)
        for n, (key, code) in enumerate([("ctrl+BackSpace", "0E7F"), ("alt+s", "1F00"),
                                         ("F1", "3B00"), ("Return", "1C0D"), ("a", "1E61")], 1):
            s.keys(key)
            got = s.wait_text("#%02d" % n, timeout=20)
            line = "KEY %s #%02d" % (code, n)
            self.assertEqual(got.text(24).rstrip(), line)
            self.assertEqual(got.differences(self.glyphs, pattern(line)[24 * 80:], row=24), [])
        s.keys("Escape")
        s.wait_text("done", timeout=20)
        got = s.screen_with_cursor(self.glyphs)
        self.assertEqual(got.cursor, (got.texts().index("C:\\>" + " " * 76), 4))

    def test_typed_text_with_doubled_characters_arrives_exactly(self):
        # Each key goes down and up at once, with a pause before the next,
        # and a character that repeats the one before only once the one
        # before shows: the same key up and down again within 2 ms is taken
        # for an autorepeat and dropped (typed without pauses, "AAbb." showed
        # as "AAb.").
        s = self.session(["ECHO ready"])
        s.wait_text("ready")
        text = "ECHO AAbb..\\\\  xx>>NUL"
        s.type_echoed(text, self.glyphs)
        rows = [t.rstrip() for t in s.texts(self.glyphs)]
        self.assertIn("C:\\>" + text, rows)

    def test_command_line_and_screenshot(self):
        here = os.path.dirname(os.path.abspath(__file__))
        tool = [sys.executable, os.path.join(here, "screen.py")]

        def run(*args):
            p = subprocess.run(tool + list(args), stdout=subprocess.PIPE, timeout=90)
            self.assertEqual(p.returncode, 0)
            return p.stdout.decode()
        # (waits of 40 s: on a machine running two suites at once, 10 s
        # were seen to pass before DOSBox showed the key)
        root = run("start", "--limit", "120", "--file", "SCRTEST.COM=" + dos_program("SCRTEST.COM"),
                   "SCRTEST").strip()
        try:
            run("wait", root, STATUS, "--timeout", "40")
            run("keys", root, "ctrl+BackSpace")
            dump = run("wait", root, "#01", "--timeout", "40").split("\n")
            self.assertEqual(dump[24].rstrip(), "KEY 0E7F #01")
            # A blank shows its background only.
            self.assertEqual(dump[26 + 24], "".join("1?" if ch == " " else "1F"
                                                    for ch in "KEY 0E7F #01".ljust(80)))
            with tempfile.TemporaryDirectory() as shots:
                png = os.path.join(shots, "shot.png")
                run("png", root, png)
                with open(png, "rb") as f:
                    self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        finally:
            run("quit", root)
        self.assertEqual(os.path.exists(root), screen.keep_directories())

    def test_quit_leaves_a_directory_it_was_given(self):
        here = os.path.dirname(os.path.abspath(__file__))
        tool = [sys.executable, os.path.join(here, "screen.py")]

        def run(*args):
            return subprocess.run(tool + list(args), stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=60)
        with tempfile.TemporaryDirectory() as top:
            mine = os.path.join(top, "help")
            os.makedirs(os.path.join(mine, "SUB"))
            with open(os.path.join(mine, "START.TXT"), "wb") as f:
                f.write(b"mine\r\n")
            p = run("start", "--dir", mine, "--limit", "60",
                    "--file", "SCRTEST.COM=" + dos_program("SCRTEST.COM"), "SCRTEST")
            self.assertEqual(p.returncode, 0, p.stderr)
            try:
                self.assertEqual(run("wait", mine, STATUS).returncode, 0)
            finally:
                self.assertEqual(run("quit", mine).returncode, 0)
            self.assertEqual(sorted(os.listdir(mine)), ["SCRTEST.COM", "START.TXT", "SUB"])
            # A RUN.BAT of the directory's own is not written over.
            with open(os.path.join(mine, "RUN.BAT"), "wb") as f:
                f.write(b"ECHO mine\r\n")
            p = run("start", "--dir", mine, "SCRTEST")
            self.assertNotEqual(p.returncode, 0)
            self.assertIn(b"already holds RUN.BAT", p.stderr)
            with open(os.path.join(mine, "RUN.BAT"), "rb") as f:
                self.assertEqual(f.read(), b"ECHO mine\r\n")
            self.assertEqual(sorted(os.listdir(mine)), ["RUN.BAT", "SCRTEST.COM", "START.TXT", "SUB"])

    def test_a_cell_under_a_cursor_seen_in_every_shot(self):
        # A loaded DOSBox may show the cursor in all of a read's shots: the
        # cell is then read from the rows the cursor leaves.
        grey, black = screen.PALETTE[7], screen.PALETTE[0]

        def cell(ch, fg, bg, cursor_rows=(13, 14)):
            bitmap = self.glyphs.bitmaps[ch]
            return [[fg if (y in cursor_rows or bitmap[y] & (0x80 >> x)) else bg for x in range(8)]
                    for y in range(len(bitmap))]
        for ch, fg, bg, want in ((0x20, grey, black, (0x20, 0, 0)), (ord("A"), grey, black, (ord("A"), 7, 0)),
                                 (ord("x"), black, grey, (ord("x"), 0, 7))):
            with self.subTest(ch=ch):
                self.assertEqual(self.glyphs.decode_masked(cell(ch, fg, bg)), want)

    def test_dosbox_and_xvfb_end_with_the_test(self):
        # A test that dies without quitting its session takes DOSBox and
        # its X server with it (not only after the wall-clock backstop).
        child = subprocess.run([sys.executable, "-c", """if True:
            import os, sys
            sys.path.insert(0, %r)
            import screen
            from dosbox import dos_program
            s = screen.Interactive(limit=60)
            s.put_file("SCRTEST.COM", dos_program("SCRTEST.COM"))
            s.start(["SCRTEST"])
            s.wait_text("Esc ends")
            print(s.dosbox, s.xvfb, s.root, flush=True)
            os._exit(0)""" % os.path.dirname(os.path.abspath(__file__))],
            stdout=subprocess.PIPE, timeout=300, check=True)
        dosbox, xvfb, root = child.stdout.decode().split()
        self.addCleanup(shutil.rmtree, root, True)
        alive = lambda: [int(p) for p in (dosbox, xvfb) if os.path.exists("/proc/" + p)]
        try:
            screen.wait_until("DOSBox and Xvfb gone", lambda: not alive(), 10, step=0.1)
        except TimeoutError:
            left = alive()
            for pid in left:             # (still the session's: not yet gone, so not reused)
                screen.end_process(pid)
            self.fail("still running after the test ended: %s" % left)

    def test_the_session_limit_ends_dosbox_and_is_named(self):
        s = screen.Interactive(limit=8)
        self.addCleanup(s.quit)
        s.put_file("SCRTEST.COM", dos_program("SCRTEST.COM"))
        s.start(["SCRTEST"])
        with self.assertRaisesRegex(screen.SessionEnded, "time limit of 8 s"):
            s.wait_text("never on the screen", timeout=60)
        self.assertFalse(s.running())


class Pace(unittest.TestCase):
    """Waits count the time DOSBox had: a watched process kept from the
    processor by two others on its one CPU stretches a wait to about three
    times its length (more on a busy machine, never less than half again)."""

    def test_the_time_had_in_a_stretch(self):
        # (seconds DOSBox, its X server... ran, seconds each waited) in 1 s,
        # and the same of this test's own threads.
        for grown, own, had, what in [
                ([(0.94, 0.0), (0.05, 0.0)], [(0.2, 0.0)], 1.0, "DOSBox at full speed, the X server idle"),
                ([], [], 1.0, "nothing watched yet"),
                ([(0.3, 0.6)], [], 0.3 / 0.9, "DOSBox at a third of a core, asleep a tenth"),
                ([(0.9, 0.0), (0.1, 0.3)], [], 0.25, "the X server kept from a processor"),
                ([(0.9, 0.0), (0.01, 0.05)], [], 0.95, "a thread that mostly slept waits a little"),
                ([(0.9, 0.0)], [(0.1, 0.4)], 0.6, "the test kept waiting: its wait counts"),
                ([(0.9, 0.0)], [(0.3, 0.3)], 0.7, "the test's own share does not slow DOSBox"),
                ([(0.0, 1.2)], [], 0.0, "a wait longer than the stretch")]:
            self.assertAlmostEqual(pace.progress(1.0, grown, own), had, msg=what)

    def test_threads_starved_one_after_the_other_all_count(self):
        # DOSBox waits half of the first second, its X server half of the
        # next: one second of the two was DOSBox's.  This test waiting
        # meanwhile, less, for a small share of a processor takes nothing.
        clock, me = [100.0], "%d/task/%d" % (os.getpid(), os.getpid())
        stats = iter([{"D": (0.0, 0.0), "X": (0.0, 0.0), me: (0.0, 0.0)},
                      {"D": (0.5, 0.5), "X": (0.05, 0.0), me: (0.1, 0.3)},
                      {"D": (1.4, 0.5), "X": (0.55, 0.5), me: (0.2, 0.6)}])
        fake_time = mock.Mock(time=lambda: clock[0])
        with mock.patch.object(pace, "_schedstats", lambda: next(stats)), \
                mock.patch.object(pace, "time", fake_time):
            end = pace.Deadline(1.5)
            clock[0] += 1.0
            self.assertAlmostEqual(end.elapsed(), 0.5)
            clock[0] += 1.0
            self.assertFalse(end.passed())
            self.assertAlmostEqual(end.had, 1.0)

    def busy(self, cpu):
        p = subprocess.Popen(["taskset", "-c", str(cpu), "sh", "-c", "while :; do :; done"])
        self.addCleanup(p.wait)
        self.addCleanup(p.kill)
        return p

    def test_a_wait_stretches_while_the_watched_process_starves(self):
        cpu = sorted(os.sched_getaffinity(0))[-1]
        watched = self.busy(cpu)
        pace.watch(watched.pid)
        self.addCleanup(pace.unwatch, watched.pid)
        self.busy(cpu)
        self.busy(cpu)
        end = pace.Deadline(1.0)
        while not end.passed():
            time.sleep(0.02)
        wall = time.time() - end.start
        self.assertGreater(wall, 1.5, "a wait of 1 s while the watched process had a third of a CPU")
        self.assertIn("wall time", end.describe())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
