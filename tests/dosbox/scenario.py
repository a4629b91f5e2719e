"""Shared pieces of the scenario tests: PopHelp with the help set of
scenario_help/ in C:\\HELP, over the test application TESTAPP.COM, in DOSBox
with real keys and the screen read back (screen.py).

The expected screens are built here from the help files themselves: a text
page with its status line and selection, the message box, the test
application's own screen.  A test compares the whole screen with them."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import screen  # noqa: E402
from pace import Deadline  # noqa: E402
from dosbox import dos_program  # noqa: E402

from expected import (APP_CURSOR, APP_LINK, BOX, HELP_SET, READY, SELECT, STATUS,  # noqa: E402,F401
                      TEXT, app_screen, capture_page, doc_lines, link_at, message_box,
                      picture_cells, put, status_row, text_page, title_line, walk)

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = ("POPHELP.COM", "TESTAPP.COM", "MCBWALK.COM")


def exit_code_lines(index):
    """Batch lines that leave 0 or 1 (the exit code, 1 meaning 1 or more) in
    RC<index>.TXT.  The shell opens a redirection even when the IF fails, so
    the first line truncates and the second appends."""
    return ["IF NOT ERRORLEVEL 1 ECHO 0>\\RC%d.TXT" % index,
            "IF ERRORLEVEL 1 ECHO 1>>\\RC%d.TXT" % index]


# ---------------------------------------------------------------- the test case
class Scenario(unittest.TestCase):
    """A test case with helpers for one DOSBox session of the scenario."""

    beeped = False             # the last key changed nothing: the viewer beeped

    @classmethod
    def setUpClass(cls):
        cls.glyphs = screen.load_glyphs()

    def session(self, commands, limit=150, programs=PROGRAMS, umb=False, help_set=HELP_SET):
        """C:\\ with PopHelp, TESTAPP and MCBWALK (or programs), the help set
        (scenario_help/ unless help_set names another directory) in C:\\HELP;
        runs the commands and waits for the prompt after them.  limit: the
        seconds DOSBox may run, to fit the test on a loaded machine; umb:
        upper memory, for LH."""
        s = screen.Interactive(limit=limit, umb=umb)
        self.addCleanup(s.quit)
        for name in programs:
            s.put_file(name, dos_program(name))
        for top, _, files in os.walk(help_set):
            for f in files:
                rel = os.path.relpath(os.path.join(top, f), help_set)
                s.put_file("HELP/" + rel, os.path.join(top, f))
        s.put("NOSTART/README.TXT", "no start document here\r\n")
        self.s = s
        s.start(commands + ["ECHO " + READY])
        self.wait_for(lambda sc: any(READY in t for t in sc.texts()), "the prompt", timeout=60)
        return s

    # Reading the screen.
    def screen(self):
        return self.s.screen(self.glyphs)

    def wait_for(self, test, what, timeout=15):
        """Waits until test(screen) holds on a quick read; returns a full read."""
        end = Deadline(timeout)
        while True:
            quick = screen.merge_shots(self.glyphs, [self.s.shot()])
            if test(quick):
                full = self.screen()
                if test(full):
                    return full
            if end.passed():
                raise AssertionError("timed out waiting for %s; the screen:\n%s"
                                     % (what, "\n".join(repr(t) for t in quick.texts())))
            time.sleep(0.1)

    def wait_row(self, row, text, timeout=15):
        return self.wait_for(lambda sc: sc.text(row).startswith(text), "%r in row %d" % (text, row),
                             timeout)

    def wait_status(self, text, timeout=15):
        return self.wait_for(lambda sc: text in sc.text(24), "%r in the status line" % text, timeout)

    def assert_screen(self, got, cells, what=""):
        if got.differences(self.glyphs, cells):
            self.fail("%s: %s" % (what, got.describe_differences(self.glyphs, cells)))

    def expect(self, cells, what, timeout=15):
        """Waits until the screen shows exactly cells (character and attribute
        of all 2000); returns that read, or fails with the differences."""
        end, diffs, got = Deadline(timeout), None, None
        while True:
            quick = screen.merge_shots(self.glyphs, [self.s.shot()])
            if all(quick.cells[i // 80][i % 80][0] == self.glyphs.canonical(ch, a)[0]
                   for i, (ch, a) in enumerate(cells)):
                got = self.screen()
                diffs = got.differences(self.glyphs, cells)
                if not diffs:
                    return got
            if end.passed():
                got = got or quick
                self.fail("%s: %s" % (what, got.describe_differences(self.glyphs, cells)))
            time.sleep(0.1)

    def settled(self, first=None):
        """The screen with its cursor decided (screen.Interactive.settled;
        first: a read just made): for a screen compared later, cursor and all."""
        return self.s.settled(self.glyphs, first=first)

    def expect_cursor(self, cells, cursor, what, timeout=15):
        """expect(cells) with the cursor at cursor (row, column) in the same
        read: a loaded DOSBox may draw no frame with the cursor on during one
        read, so reads go on until one shows it."""
        end = Deadline(timeout)
        while True:
            got = self.expect(cells, what)
            if got.cursor == cursor:
                return got
            if end.passed():
                if not got.cursor_decided:
                    got = self.settled(got)   # the last read missed the cursor
                    self.assert_screen(got, cells, what)
                self.assertEqual(got.cursor, cursor, what + ": cursor")
                return got

    def assert_same(self, before, after, what):
        """after shows exactly before's cells and cursor.  Neither cursor may
        be one that a read merely missed: before's must be decided, and an
        undecided after is read again until its cursor is."""
        self.assertTrue(before.cursor_decided, "%s: the screen before was read with its cursor "
                        "undecided (read it with settled())" % what)
        if not after.cursor_decided and after.cells == before.cells:
            after = self.settled(after)
        self.assertEqual(after.cells, before.cells, what + ":\n" + "\n".join(after.texts()))
        self.assertEqual(after.cursor, before.cursor, what + ": cursor")

    def wait_same(self, before, what, timeout=15):
        """Waits until the screen and cursor are exactly those of before
        (whose cursor is decided): a cursor before is waited for until a read
        shows it; a hidden one until the screen settles with none."""
        self.assertTrue(before.cursor_decided, "%s: the screen before was read with its cursor "
                        "undecided (read it with settled())" % what)
        end = Deadline(timeout)
        while True:
            got = self.screen()
            if got.cells == before.cells and before.cursor is None:
                got = self.settled(got)
            if got.cells == before.cells and got.cursor == before.cursor:
                return got
            if end.passed():
                self.assert_same(before, got, what)
                return got
            time.sleep(0.1)

    # Keys.
    def key(self, *names, after_beep=False):
        """Each key once the one before has changed the screen.  The first
        goes again if it changed nothing in 3 s right after a beep (after a
        key that changed nothing, or a message box): the viewer drops the
        keys that arrive while it beeps."""
        after_beep = after_beep or self.beeped
        self.beeped = False
        for i, name in enumerate(names):
            self.s.press(name, resend_after=3 if after_beep and i == 0 else None)

    def still(self, name, cells, what):
        """A key that must change nothing (the viewer beeps): the screen
        stays exactly cells."""
        self.s.keys(name)
        got = self.expect(cells, what)
        self.beeped = True
        return got

    def popup(self, wait="F1=HELP"):
        self.s.keys("ctrl+BackSpace")
        return self.wait_status(wait)

    def command(self, line, wait=READY):
        """Types a command line at the prompt, then waits for wait on the screen."""
        self.s.type_echoed(line, self.glyphs)
        self.s.keys("Return")
        return self.wait_for(lambda sc: any(wait in t for t in sc.texts()), repr(wait), timeout=15)

    def cls(self):
        """Clears the screen at the prompt (the application leaves its own)."""
        self.s.type_echoed("CLS", self.glyphs)
        self.s.keys("Return")
        self.wait_for(lambda sc: sc.text(1).startswith("C:\\") and not sc.text(2).strip(),
                      "a clear screen")

    def start_app(self, steps):
        """Runs TESTAPP with its steps from the prompt; returns its screen once shown."""
        link = "L" in steps.upper()
        self.remove("VERDICT.TXT")
        self.remove("KEYS.TXT")
        self.s.type_echoed("TESTAPP %s" % steps, self.glyphs)
        self.s.keys("Return")
        return self.expect_cursor(app_screen(link), APP_CURSOR, "the test application's screen")

    def leave_to_app(self, app, keys=b"D 78\r\nB 1579\r\n"):
        """Esc: the application's screen exactly as read before the hot key;
        then its two waits end (keys x and y) with a clean verdict."""
        self.key("Escape")
        self.wait_same(app, "the application after Esc")
        verdict, got = self.app_verdict(["x", "y"])
        self.assertEqual(verdict, b"OK\r\n")
        self.assertEqual(got, keys)

    def app_verdict(self, keys):
        """Gives the application its keys, waits for its end; its verdict and keys."""
        for k in keys:
            self.s.keys(k)
        end = Deadline(20)
        # Each file is written whole, one line per item ending in CR LF.
        while not all((self.read(f) or b"").endswith(b"\r\n") for f in ("VERDICT.TXT", "KEYS.TXT")):
            if end.passed():
                self.s.check_alive()
                self.fail("the test application did not end:\n" + "\n".join(self.screen().texts()))
            time.sleep(0.1)
        return self.read("VERDICT.TXT"), self.read("KEYS.TXT")

    # Memory, and the resident program over the application.
    def memory(self, name):
        """MCBWALK's report, written to name: (vectors, blocks)."""
        self.s.type_echoed("MCBWALK > %s" % name, self.glyphs)
        self.s.keys("Return")
        end = Deadline(30)
        while b"\r\nB " not in (self.read(name) or b"") or b" Z " not in self.read(name):
            self.assertFalse(end.passed(), "MCBWALK wrote no " + name)
            time.sleep(0.1)
        return walk(self.read(name).decode("latin-1"))

    def popup_and_leave(self, steps, leave, app_keys, want_keys):
        """The hot key over TESTAPP steps, then leave: the application's
        screen exactly as before, its verdict OK and its keys want_keys."""
        app = self.start_app(steps)
        self.popup()
        self.key(leave)
        self.wait_same(app, "the application after " + leave)
        verdict, keys = self.app_verdict(app_keys)
        self.assertEqual(verdict, b"OK\r\n")
        self.assertEqual(keys, want_keys)

    def print_notice(self, view, what):
        """Alt+P on the screen view (cells) of a long document: the blinking
        "Please Wait" notice on the status row while it prints, no message
        box, and the same view afterwards.  Under load a read may catch a
        window half redrawn, and the notice may be gone by the next one:
        then it is printed again, up to three times in all.  Needs a slowed
        processor (CONFIG -set cpu cycles=fixed 200), or the print is over
        before any screenshot can see the notice."""
        before = self.settled(self.expect(view, what))
        # The status band where the notice goes; one shot may catch the
        # blinking notice in its blank phase, which differs from it too.
        band = [self.glyphs.canonical(ch, a) for ch, a in view[24 * 80 + 34:24 * 80 + 45]]
        band_text = "".join(chr(c[0]) for c in band)
        # Blinking, in the status colour, over the middle of the status band
        # (at this speed the print takes about three seconds).
        want = [self.glyphs.canonical(ord(ch), 0xA0) for ch in "Please Wait"]

        def notice():        # over 1.5 s: both phases even when frames come slowly
            return self.s.screen(self.glyphs, shots=10, spread=1.5).cells[24][34:45]

        # The notice's characters in the status colour, seen blinking.  On a
        # loaded machine DOSBox's shots may miss a cell's blank phase, or show
        # cells not yet redrawn (seen: the first two, over a whole print):
        # all but two of the cells must have been read right in one of the
        # reads of that print, and the notice seen blinking.
        def shown(reads):
            right = sum(any(r[i][:3] == w[:3] for r in reads) for i, w in enumerate(want))
            return right >= len(want) - 2 and any(c[3] for r in reads for c in r)
        reads, all_reads = [], []
        for attempt in range(3):
            self.s.keys("alt+p")
            seen, end = [], Deadline(30)
            while not end.passed():
                row = screen.merge_shots(self.glyphs, [self.s.shot()]).text(24)
                seen.append(row[34:45])
                if seen[-1] != band_text:
                    break
            self.assertNotEqual(seen[-1], band_text, "the notice never showed: %r" % seen)
            # Read while the notice is up.
            reads = [notice()]
            end = Deadline(30)
            while not shown(reads) and reads[-1] != band and not end.passed():
                reads.append(notice())
            all_reads += reads
            # Gone again, and nothing else changed: no message box, the same page.
            self.assert_same(before, self.expect(view, "after printing", timeout=20), "after printing")
            if shown(reads):
                break
        self.assertTrue(shown(reads),
                        "the notice in %d reads over %d prints: %r" % (len(all_reads), attempt + 1, all_reads))

    # Files on C:.
    def read(self, name):
        d = self.s.root
        for part in name.split("\\"):
            match = [e for e in os.listdir(d) if e.upper() == part.upper()]
            if not match:
                return None
            d = os.path.join(d, match[0])
        with open(d, "rb") as f:
            return f.read()

    def remove(self, name):
        for e in os.listdir(self.s.root):
            if e.upper() == name.upper():
                os.remove(os.path.join(self.s.root, e))
