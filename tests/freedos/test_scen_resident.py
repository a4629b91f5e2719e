"""Real-DOS scenario: PopHelp resident on a real DOS.  What it keeps
(MCBWALK.COM: its vectors and its program block), the
popup at the prompt, a second start that prints the banner and changes
nothing, Alt+S handing the hot key to the shell until a new start, Alt+T
giving back every vector and block exactly, and a new installation in the
same place."""
import unittest

from freedos import dos_program, main
from expected import assert_installed, banner, walk, woken
from fdscenario import Scenario

START = "Resident start page\r\nSee <OTHER.TXT> for more.\r\n"
STATUS = "Screen 1 of 1  FILE: START.TXT"


class Resident(Scenario):
    def popup_and(self, key, prompt):
        """The hot key at the prompt, the start page, then key; the prompt's
        screen and cursor are back exactly."""
        self.popup(STATUS)
        got = self.screen()
        self.assertEqual([got.text(0).rstrip(), got.text(1).rstrip()],
                         ["Resident start page", "See <OTHER.TXT> for more."])
        self.key(key)
        self.expect_same(prompt, "the prompt after %s" % key)

    def test_second_start_alt_s_alt_t_and_reinstall(self):
        # Short batch files for the commands, so that little is typed.
        files = {"START.TXT": START, "OTHER.TXT": "The other page\r\n"}
        for n in range(5):
            files["W%d.BAT" % n] = "@MCBWALK > M%d.TXT\r\n" % n
            files["P%d.BAT" % n] = "@POPHELP > OUT%d.TXT\r\n" % n
        self.session(["CLS"], files=files)
        self.command("W0")
        self.command("P1")
        self.command("W1")
        self.command("CLS")
        self.popup_and("Escape", self.screen())

        self.command("P2")           # a second start
        self.command("W2")

        # Alt+S: the shell gets the hot key (FreeCOM echoes its 7Fh, MS-DOS
        # rubs out the character before it), until PopHelp is started again.
        self.command("CLS")
        self.popup_and("alt+s", self.screen())
        self.key_to_shell()
        self.command("P3")
        self.command("CLS")
        self.popup_and("alt+t", self.screen())         # removed
        self.command("W3")
        self.command("P4")             # installed again
        self.command("W4")
        self.m.quit()

        for n in range(1, 5):
            # (the third start woke the copy Alt+S had put to sleep, and says so)
            self.assertEqual(self.m.read("OUT%d.TXT" % n), banner() + (woken() if n == 3 else b""),
                             "start %d" % n)
        read = lambda n: walk(self.m.read("M%d.TXT" % n).decode("latin-1"))
        v0, b0 = read(0)
        v1, b1 = read(1)
        assert_installed(self, v1, b1, dos_program("POPHELP.COM.elf"), dos_program("sizes.txt"))
        self.assertNotEqual(v0, v1)
        self.assertEqual(read(2), (v1, b1), "a second start changes nothing")
        self.assertEqual(read(3), (v0, b0), "Alt+T: vectors and memory as before installation")
        self.assertEqual(read(4), (v1, b1), "installed again in the same place")


if __name__ == "__main__":
    main()
