"""DOSBox with upper memory (umb=true): `LH POPHELP` puts the program into an
upper memory block, and it behaves as in low memory.  MCBWALK (which links
upper memory in for its walk) shows its one block above A000h, as large as
the build says; the popup, its keys and Esc give the exact screens, over the
prompt and over the test application (verdict OK); Alt+P shows its notice;
a second start in low memory finds the high copy (the banner, MCBWALK
unchanged); Alt+S and a new start wake it (the banner and the woken line);
Alt+T gives back exactly what was kept (MCBWALK as before LH, free
neighbours taken as one block).  DOSBox raises
no critical error, so none is tried here.

DOSBox's EXEC gives a .COM the largest free block, upper memory first only
when that one is there: LOADFIX -540 takes low memory for the time of the LH
so that the 127 KB upper block is the largest, and LOADFIX -F gives it back.
The first LOADFIX -F frees the 16 paragraphs DOSBox keeps for LOADFIX at
boot, so that the chain before LH is the one after Alt+T."""
import sys
import time
import unittest

from pace import Deadline
from scenario import Scenario, doc_lines, link_at, text_page, walk
from dosbox import dos_program  # noqa: E402 (scenario.py puts tests/common on the path)
from expected import assert_installed, banner, free_merged, woken

START = doc_lines("START.TXT")
GUIDE = doc_lines("GUIDE.TXT")
HELP = doc_lines("HELP.TXT")
BIG = doc_lines("BIG.TXT")
UPPER = 0xA000


def start(cur):
    return text_page(START, "START.TXT", 0, cur, link_at(START, cur))


def first_page(lines, name):
    return text_page(lines, name, 0, 2, link_at(lines, 2))


class LoadedHigh(Scenario):
    def start_to(self, name, want):
        """..\\POPHELP > name at the prompt in C:\\HELP, low: the file is exactly want."""
        self.s.type_echoed("..\\POPHELP > %s" % name, self.glyphs)
        self.s.keys("Return")
        end = Deadline(30)
        while self.read("HELP\\" + name) != want:
            if end.passed():
                self.assertEqual(self.read("HELP\\" + name), want, name)
            time.sleep(0.1)

    def test_loaded_high_behaves_as_in_low_memory(self):
        self.session(["LOADFIX -F", "MCBWALK > M0.TXT", "LOADFIX -540", "CD HELP",
                      "LH ..\\POPHELP > OUT1.TXT", "LOADFIX -F", "..\\MCBWALK > \\M1.TXT", "CD \\"],
                     limit=500, umb=True)
        self.assertEqual(self.read("HELP\\OUT1.TXT"), banner())
        v0, b0 = walk(self.read("M0.TXT").decode("latin-1"))
        v1, b1 = walk(self.read("M1.TXT").decode("latin-1"))
        self.assertTrue(any(b[0] > UPPER for b in b0), "no upper memory in the chain: %s" % b0)
        assert_installed(self, v1, b1, dos_program("POPHELP.COM.elf"), dos_program("sizes.txt"))
        psp = v1[0x09][0]
        self.assertGreater(psp, UPPER, "PopHelp's block in upper memory")

        # At the prompt: keys, links, F1, Left, Esc.
        self.cls()
        prompt = self.s.screen_with_cursor(self.glyphs)
        self.popup()
        self.expect(start(2), "first page")
        for keys, cells, what in [
                (["Down", "Return"], text_page(GUIDE, "GUIDE.TXT", 24, 28, link_at(GUIDE, 28)), "GUIDE.TXT 2 5"),
                (["Left"], start(3), "Left back"),
                (["F1"], first_page(HELP, "HELP.TXT"), "F1"),
                (["Left"], start(3), "Left back from F1")]:
            self.key(*keys)
            self.expect(cells, what)
        self.key("Escape")
        self.wait_same(prompt, "the prompt after Esc")

        # Over the application, and a print with its notice.
        self.command("CONFIG -set cpu cycles=fixed 200", "C:\\>")
        app = self.start_app("D B")
        self.popup()
        self.expect(start(3), "the page as left, over the application", timeout=30)
        self.key("Next", "Down", "Return")
        self.print_notice(text_page(BIG, "BIG.TXT", 0, 2, link_at(BIG, 2)), "BIG.TXT")
        self.leave_to_app(app)
        self.cls()
        self.command("CONFIG -set cpu cycles=max", "C:\\>")

        # A second start, in low memory: the banner, nothing installed.
        self.cls()
        self.command("CD HELP", "C:\\HELP>")
        self.start_to("OUT2.TXT", banner())
        self.command("CD \\", "C:\\>")
        self.assertEqual(self.memory("M2.TXT"), (v1, b1), "the second start installed something")

        # Alt+S: the hot key is the application's; a new start wakes the copy.
        self.popup_and_leave("B", "alt+s", ["ctrl+BackSpace"], b"B 0E7F\r\n")
        self.cls()
        self.command("CD HELP", "C:\\HELP>")
        self.start_to("OUT3.TXT", banner() + woken())
        self.command("CD \\", "C:\\>")
        self.assertEqual(self.memory("M3.TXT"), (v1, b1), "the waking start installed something")
        self.popup_and_leave("D", "Escape", ["x"], b"D 78\r\n")

        # Alt+T: vectors and memory as before LH.
        self.popup_and_leave("D", "alt+t", ["x"], b"D 78\r\n")
        self.cls()
        v4, b4 = self.memory("M4.TXT")
        self.assertEqual(v4, v0, "Alt+T: the vectors as before LH")
        # (DOSBox joins the freed upper blocks with their free neighbours
        # only at its next allocation.)
        self.assertEqual(free_merged(b4), free_merged(b0), "Alt+T: memory as before LH")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
