"""DOSBox: PopHelp resident, with real keys.  The hot key at the prompt and
over a full-screen program, the screen put back cell for cell, a second
start, Alt-S and Alt-T, memory and vectors read by MCBWALK.COM, and the BIOS
disk status through the hook (DISKCHK.COM)."""
import os
import time
import unittest

import screen
from pace import Deadline
from dosbox import Session, dos_program
from scenario import walk
from expected import assert_installed

START = "Resident start page\r\nSee <OTHER.TXT> for more.\r\n"
STATUS = "Screen 1 of 1  FILE: START.TXT"
READY = "--ready--"
SCRTEST_STATUS = "Press keys; Esc ends"


class Resident(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.glyphs = screen.load_glyphs()

    def session(self, commands, wait=READY):
        s = screen.Interactive(limit=300)
        self.addCleanup(s.quit)
        for name in ("POPHELP.COM", "MCBWALK.COM", "SCRTEST.COM"):
            s.put_file(name, dos_program(name))
        s.put("START.TXT", START)
        s.put("OTHER.TXT", "The other page\r\n")
        s.start(commands + ["ECHO " + READY])
        s.wait_text(wait, timeout=20, glyphs=self.glyphs)
        return s

    def command(self, s, line):
        """Types a command at the cleared prompt; returns the screen once it is done."""
        self.count = getattr(self, "count", 0) + 1
        mark = "--done %d--" % self.count
        s.enter("CLS", self.glyphs)
        s.enter(line, self.glyphs)
        s.type_echoed("ECHO " + mark, self.glyphs)
        s.keys("Return")
        try:
            return s.wait_text(mark, timeout=30, glyphs=self.glyphs)
        except TimeoutError:
            raise AssertionError("%r:\n%s" % (line, "\n".join(s.screen(self.glyphs).texts())))

    def read(self, s, name):
        with open(os.path.join(s.root, name), "rb") as f:
            return f.read().decode("latin-1")

    def popup(self, s):
        s.keys("ctrl+BackSpace")
        got = s.wait_text(STATUS, timeout=20, glyphs=self.glyphs)
        self.assertEqual(got.text(0).rstrip(), "Resident start page")
        self.assertEqual(got.text(1).rstrip(), "See <OTHER.TXT> for more.")
        return got

    def assert_banner(self, got):
        """The banner's last two lines; what follows is printed right after "ESC"."""
        rows = [t.rstrip() for t in got.texts()]
        self.assertIn("  Start --  (Ctrl) BS", rows, "\n".join(rows))
        row = rows.index("  Start --  (Ctrl) BS")
        self.assertTrue(rows[row + 1].startswith("  Exit -- ESC"), rows[row + 1])

    def assert_same_screen(self, s, before):
        """The screen becomes exactly before again: cells and cursor, both
        decided (a cursor seen, or none in a screen held still)."""
        self.assertTrue(before.cursor_decided)
        end = Deadline(15)
        while True:
            after = s.screen(self.glyphs)
            if after.cells == before.cells and not after.cursor_decided and (
                    before.cursor is None or end.passed()):
                after = s.settled(self.glyphs, first=after)   # none seen: hidden, or missed
            if (after.cells, after.cursor) == (before.cells, before.cursor):
                return
            if end.passed():
                self.assertEqual(after.cells, before.cells, "\n".join(after.texts()))
                self.assertEqual(after.cursor, before.cursor)
                return

    def test_popup_at_the_prompt_and_memory(self):
        # (A resident program keeps its output handles open, so DOSBox never
        # writes a redirected banner out: it is read from the screen.)
        s = self.session(["MCBWALK > M0.TXT", "POPHELP", "MCBWALK > M1.TXT"])
        v0, b0 = walk(self.read(s, "M0.TXT"))
        v1, b1 = walk(self.read(s, "M1.TXT"))
        self.assert_banner(s.screen(self.glyphs))

        paras = assert_installed(self, v1, b1, dos_program("POPHELP.COM.elf"),
                                 dos_program("sizes.txt"))
        print("resident: %d paragraphs = %d bytes" % (paras, paras * 16))

        # The hot key at the prompt; Esc puts the prompt screen back exactly.
        prompt = s.screen_with_cursor(self.glyphs)
        got = self.popup(s)
        self.assertEqual(got.attr(24, 10), 0x20)       # the status line's colour
        s.keys("Escape")
        s.wait_text(READY, timeout=20, glyphs=self.glyphs)
        self.assert_same_screen(s, prompt)

        # A second start prints the banner and installs nothing.
        self.assert_banner(self.command(s, "POPHELP"))
        self.command(s, "MCBWALK > M2.TXT")
        self.assertEqual(walk(self.read(s, "M2.TXT")), (v1, b1))

        # Alt-T: vectors and memory as before installation.
        self.popup(s)
        s.keys("alt+t")
        s.wait_text("--done 2--", timeout=20, glyphs=self.glyphs)
        self.command(s, "MCBWALK > M3.TXT")
        # (MCBWALK itself runs where PopHelp was, as it did before the start.)
        self.assertEqual(walk(self.read(s, "M3.TXT")), (v0, b0))
        # ... and a new start installs again, in the same place.
        self.assert_banner(self.command(s, "POPHELP"))
        self.command(s, "MCBWALK > M4.TXT")
        self.assertEqual(walk(self.read(s, "M4.TXT")), (v1, b1))

    def test_popup_over_a_program_and_alt_s(self):
        s = self.session(["POPHELP", "SCRTEST"], wait=SCRTEST_STATUS)
        app = s.settled(self.glyphs)          # (SCRTEST hides the cursor)
        self.popup(s)
        s.keys("Escape")
        s.wait_text(SCRTEST_STATUS, timeout=20, glyphs=self.glyphs)
        self.assert_same_screen(s, app)

        # Alt-S: from now on the hot key is the program's.
        self.popup(s)
        s.keys("alt+s")
        s.wait_text(SCRTEST_STATUS, timeout=20, glyphs=self.glyphs)
        s.keys("ctrl+BackSpace")
        got = s.wait_text("#01", timeout=20, glyphs=self.glyphs)
        self.assertEqual(got.text(24).rstrip(), "KEY 0E7F #01")
        s.keys("Escape")
        s.wait_text(READY, timeout=20, glyphs=self.glyphs)
        # Started again, the resident copy takes the hot key back.
        self.assert_banner(self.command(s, "POPHELP"))
        self.popup(s)
        s.keys("Escape")


    def test_disk_status_passes_the_hook(self):
        with Session() as s:
            for name in ("POPHELP.COM", "DISKCHK.COM"):
                s.put_file(name, dos_program(name))
            s.put("START.TXT", START)
            self.assertTrue(s.run(["DISKCHK > D0.TXT", "POPHELP", "DISKCHK > D1.TXT"]), s.log)
            self.assertEqual(s.read("D0.TXT"), b"CF=1 AH=FF\r\n")
            self.assertEqual(s.read("D1.TXT"), s.read("D0.TXT"))


if __name__ == "__main__":
    unittest.main()
