"""FreeDOS: DOS's extended error (INT 21h AH=59h) is the program's after a
popup.  EXTERR's last DOS call failed with error 3 (path not found); while it
waits for a key through the BIOS the viewer follows a link to a document
that is not there (error 2, file not found, inside the popup).  After Esc
AH=59h still gives the program its own error, class, action and locus."""
import re
import unittest

from freedos import main
from expected import message_box, start_page
from fdscenario import Scenario


ANSWER = re.compile(r"(before|after ) (AX=(....) BX=.... CX=....)$")


class ExtendedError(Scenario):
    def test_extended_error_after_a_failed_open_in_the_viewer(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\", "EXTERR"], programs=("POPHELP.COM", "EXTERR.COM"),
                     wait="waiting")
        before = self.wait_for(lambda sc: any(t.rstrip() == "waiting" for t in sc.texts()), "EXTERR waiting")
        self.popup()
        self.expect(start_page(2), "the first page")
        for _ in range(3):
            self.key("Down")
        self.expect(start_page(5), "the link to MISSING.TXT")
        self.key("Return")
        self.expect(message_box(start_page(5), "MISSING.TXT: file not found -- HIT ANY KEY TO CONTINUE"),
                    "the message box")
        self.key("space")
        self.expect(start_page(5), "the box gone")
        self.key("Escape")
        self.expect_same(before, "EXTERR's screen after Esc")
        self.key("x")
        got = self.wait_for(lambda sc: sum(bool(ANSWER.match(t.rstrip())) for t in sc.texts()) == 2,
                            "EXTERR's two answers")
        answers = {m.group(1).strip(): m.group(2) for m in (ANSWER.match(t.rstrip()) for t in got.texts()) if m}
        self.assertTrue(answers["before"].startswith("AX=0003 "), answers)
        self.assertEqual(answers["after"], answers["before"])


if __name__ == "__main__":
    main()
