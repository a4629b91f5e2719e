"""DOSBox scenario: the resident program over the test application.  Alt-S
hands the hot key to the application (it reads 0E7Fh), a second start only
prints the banner, installs nothing and re-enables the hot key; Alt-T
removes PopHelp, leaving memory and the vectors it hooked as before it was
installed; a new start installs it again in the same place.  Memory and
vectors come from MCBWALK.COM; every run of the application must end OK."""
import sys
import unittest

from scenario import Scenario, title_line, walk


class ResidentOverTheApplication(Scenario):
    def start_again(self):
        self.cls()
        self.command("CD HELP", "C:\\HELP>")
        got = self.command("..\\POPHELP", "Exit -- ESC").texts()
        row = [t.rstrip() for t in got].index("  Start --  (Ctrl) BS")
        self.assertEqual(got[row - 1].rstrip(), title_line())
        self.assertTrue(got[row + 1].startswith("  Exit -- ESC"))
        self.command("CD \\", "C:\\>")

    def test_alt_s_second_start_alt_t_and_reinstall(self):
        self.session(["MCBWALK > M0.TXT", "CD HELP", "..\\POPHELP", "CD \\", "MCBWALK > M1.TXT"],
                     limit=400)
        v0, b0 = walk(self.read("M0.TXT").decode("latin-1"))
        v1, b1 = walk(self.read("M1.TXT").decode("latin-1"))
        psp = v1[0x09][0]
        self.assertNotEqual(v1, v0)
        self.assertEqual(len([b for b in b1 if b[2] == psp]), 1, b1)   # (the environment went back)

        # Alt-S: the next Ctrl+Backspace is the application's own key.
        self.popup_and_leave("B", "alt+s", ["ctrl+BackSpace"], b"B 0E7F\r\n")

        # A second start: the banner, nothing installed, the hot key back.
        self.start_again()
        self.assertEqual(self.memory("M2.TXT"), (v1, b1))
        self.popup_and_leave("D", "Escape", ["x"], b"D 78\r\n")

        # Alt-T: vectors and memory as before installation.
        self.popup_and_leave("D", "alt+t", ["x"], b"D 78\r\n")
        self.cls()
        v3, b3 = self.memory("M3.TXT")
        self.assertEqual(v3, v0)
        # Even the chain is the same: MCBWALK lands where it ran before.
        self.assertEqual(b3, b0)

        # Started again it installs as the first time and pops up.
        self.start_again()
        self.assertEqual(self.memory("M4.TXT"), (v1, b1))
        self.popup_and_leave("D", "Escape", ["x"], b"D 78\r\n")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
