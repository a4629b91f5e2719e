"""DOSBox: long use.  100 popups in a row over one run of the test
application, half while it waits for a key through DOS and half through the
BIOS, each with a few keys that load documents, move through pages and go
back; the application's verdict stays OK and memory and vectors (MCBWALK)
are the same after as before."""
import sys
import time
import unittest

import pace
import screen
from pace import Deadline
from scenario import Scenario, app_screen, doc_lines, link_at, text_page, walk

START = doc_lines("START.TXT")
FIRST = text_page(START, "START.TXT", 0, 2, link_at(START, 2))
# Each round leaves the view where it began: START.TXT, first link.
ROUNDS = [("Down", "Return", "Left", "Up"), ("F1", "Left"), ("Next", "End", "Home"),
          ("ctrl+Right", "ctrl+Left"), ("Down", "Down", "Down", "Down", "Return", "Left", "Up", "Up", "Up", "Up")]
POPUPS = 100
FIRST_ROW0 = START[0].ljust(80)


class QuickRows:
    def __init__(self, rows):
        self.rows = rows

    def text(self, row):
        return "".join("?" if ch is None else chr(ch) for ch, _, _ in self.rows[row])

    def attr(self, row, col):
        ch, fg, bg = self.rows[row][col]
        return None if fg is None else bg << 4 | fg

    def texts(self):
        return [self.text(r) for r in sorted(self.rows)]


class LongUse(Scenario):
    def quick(self):
        """Rows 0, 2 and 24 from one shot: enough to tell the two screens apart."""
        shot = screen.Shot(self.s.shot())
        return QuickRows({r: [self.glyphs.decode_key(shot.cell_key(r, c)) for c in range(80)]
                          for r in (0, 2, 24)})

    def wait_quick(self, test, what, timeout=20):
        end = Deadline(timeout)
        while True:
            got = self.quick()
            if test(got):
                return got
            if end.passed():
                self.fail("popup %d: timed out waiting for %s:\n%s"
                          % (self.n, what, "\n".join(got.texts())))
            time.sleep(0.03)

    def paced_keys(self, keys, timeout=20):
        """One key at a time, each once the one before has changed the screen.
        The viewer drops keys that wait behind the one it takes, so keys sent
        faster than a loaded machine runs DOSBox would be lost; every key of
        the rounds changes the screen."""
        for k in keys:
            before = self.s.shot()
            self.s.stroke(k)
            end = Deadline(timeout)
            while self.s.shot() == before:
                if end.passed():
                    self.fail("popup %d: %s changed nothing on the screen" % (self.n, k))
                time.sleep(0.01)

    def one_popup(self, app, app_row0):
        self.s.stroke("ctrl+BackSpace")
        # (A shot can catch the window half redrawn: top and bottom rows both.)
        self.wait_quick(lambda sc: sc.text(24)[7:37] == "Screen 1 of 3  FILE: START.TXT"
                        and sc.text(0) == FIRST_ROW0 and sc.attr(2, 2) == 0x4A,
                        "the popup on START.TXT with its first link selected")
        if self.n % 25 == 0:
            self.expect(FIRST, "popup %d" % self.n)
        keys = ROUNDS[self.n % len(ROUNDS)] + ("Escape",)
        self.paced_keys(keys)
        self.wait_quick(lambda sc: sc.text(0) == app_row0 and sc.text(24) == app.text(24),
                        "the application's screen after " + " ".join(keys))
        if self.n % 25 == 0:
            self.wait_same(app, "popup %d: the application after Esc" % self.n)
        else:
            pace.sleep(0.15)     # the popup finishes after the screen is back

    def test_hundred_popups(self):
        # About a second a popup unloaded, up to 3.4 on two busy cores.
        self.session(["CD HELP", "..\\POPHELP", "CD \\", "MCBWALK > M1.TXT"], limit=60 + 6 * POPUPS)
        before = walk(self.read("M1.TXT").decode("latin-1"))
        app = self.start_app("D B")
        row0 = app.text(0)
        self.assertEqual(row0, "".join(chr(c) for c, _ in app_screen()[:80]))
        for self.n in range(1, POPUPS + 1):
            self.one_popup(app, row0)
            if self.n == POPUPS // 2:
                self.s.stroke("x")    # from the DOS wait on to the BIOS wait
                pace.sleep(0.3)
        verdict, keys = self.app_verdict(["y"])
        self.assertEqual(verdict, b"OK\r\n")
        self.assertEqual(keys, b"D 78\r\nB 1579\r\n")

        self.cls()
        self.s.type_echoed("MCBWALK > M2.TXT", self.glyphs)
        self.s.keys("Return")
        end = Deadline(30)
        while b" Z " not in (self.read("M2.TXT") or b""):
            self.assertFalse(end.passed(), "MCBWALK wrote nothing")
            time.sleep(0.1)
        self.assertEqual(walk(self.read("M2.TXT").decode("latin-1")), before)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
