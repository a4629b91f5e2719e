"""Real DOS: a program working on a drive with no diskette in it (ONDRIVE
B: makes the empty B: current without touching it, as a program started
from a diskette that has since been taken out).  The hot key brings up the
viewer at once, with no "B: general failure" message before it and no
question from DOS; Esc gives the program its screen back, and it reads its
own key with B: still its current drive."""
import unittest

from freedos import main
from expected import start_page
from fdscenario import PROGRAMS, Scenario


class CurrentDriveWithoutDiskette(Scenario):
    def test_popup_over_a_program_on_an_empty_drive(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"], programs=PROGRAMS + ("ONDRIVE.COM",),
                     drive_b=True)
        self.m.type("ONDRIVE B:\r")
        self.m.wait_line("on B:")
        before = self.screen()
        self.key("ctrl+BackSpace")
        self.expect(start_page(2), "the viewer at once, no message box")
        self.key("Escape")
        self.expect_same(before, "the program's screen after Esc")
        self.key("x")
        self.m.wait_line("key 2D78, drive B:")


if __name__ == "__main__":
    main()
