"""Mode 7 set on a colour VGA after PopHelp started: the viewer shows where
that mode's screen is.  MONO7 sets mode 7 (the VGA shows it from B000h) and
fills that screen; the hot key brings the viewer up there, on exact screens
read from B000h, Esc gives MONO7's screen back as it was, and the key after
it is MONO7's."""
import unittest

from freedos import main
from expected import READY, start_page
from fdscenario import Scenario


class ModeSeven(Scenario):
    def test_the_viewer_over_mode_7_on_a_colour_vga(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\", "MONO7"],
                     programs=("POPHELP.COM", "MONO7.COM"), wait="mode 7 row 00")
        before = self.wait_for(lambda sc: sc.text(24).startswith("mode 7 row 24") and sc.cursor == (5, 9),
                               "MONO7's screen")
        self.assertEqual(self.m.bda()[0x49], 7, "the BIOS records mode 7")
        self.popup()
        self.expect(start_page(2), "the first page, in mode 7's screen")
        self.key("Down")
        self.expect(start_page(3), "Down in the viewer")
        self.key("Escape")
        self.expect_same(before, "MONO7's screen after Esc")
        self.key("x")
        got = self.wait_for(lambda sc: READY in [t.rstrip() for t in sc.texts()], "MONO7's end", 15)
        self.assertIn("MONO7 2D78", [t.rstrip() for t in got.texts()], "\n".join(got.texts()))


if __name__ == "__main__":
    main()
