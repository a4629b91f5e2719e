"""DOSBox: DOS's extended error (INT 21h AH=59h) after a popup.  EXTERR's
last DOS call failed with error 6 (invalid handle: EXTERR H), which no call
of a popup makes; it then waits for a key through the BIOS.  A popup in which no DOS call fails leaves the program its
own error.  DOSBox ignores function 5D0Ah, which puts a recorded error back:
after a popup in which a call failed (a link to a document that is not
there, error 2), the program's AH=59h gives that error, as the README says."""
import re
import sys
import unittest

from scenario import Scenario, doc_lines, link_at, message_box, text_page

START = doc_lines("START.TXT")
ANSWER = re.compile(r"(before|after ) AX=(....) BX=(....) CX=(....)$")


def page(cur):
    return text_page(START, "START.TXT", 0, cur, link_at(START, cur))


class ExtendedError(Scenario):
    def exterr_waiting(self):
        self.cls()
        self.s.type_echoed("EXTERR H", self.glyphs)
        self.s.keys("Return")
        return self.wait_for(lambda sc: any(t.rstrip() == "waiting" for t in sc.texts()), "EXTERR waiting")

    def answers(self):
        self.key("x")
        got = self.wait_for(lambda sc: sum(bool(ANSWER.match(t.rstrip())) for t in sc.texts()) == 2,
                            "EXTERR's two answers")
        found = (ANSWER.match(t.rstrip()) for t in got.texts())
        return {m.group(1).strip(): m.groups()[1:] for m in found if m}

    def test_extended_error_after_popups(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"], programs=("POPHELP.COM", "EXTERR.COM"))
        before = self.settled(self.exterr_waiting())
        self.popup()
        self.expect(page(2), "the first page")
        self.key("Escape")
        self.wait_same(before, "EXTERR's screen after Esc")
        got = self.answers()
        self.assertEqual(got["before"][0], "0006", got)
        self.assertEqual(got["after"], got["before"], "no call of the popup failed")

        before = self.settled(self.exterr_waiting())
        self.popup()
        self.expect(page(2), "the first page")
        self.key("Down", "Down", "Down")
        self.expect(page(5), "the link to MISSING.TXT")
        self.key("Return")
        self.expect(message_box(page(5), "MISSING.TXT: file not found -- HIT ANY KEY TO CONTINUE"),
                    "the message box")
        self.key("space", after_beep=True)
        self.expect(page(5), "the box gone")
        self.key("Escape")
        self.wait_same(before, "EXTERR's screen after Esc")
        got = self.answers()
        self.assertEqual(got["before"][0], "0006", got)
        self.assertNotEqual(got["after"], got["before"], "DOSBox keeps the popup's error")
        self.assertIn(got["after"][0], ("0002", "0003"), "file or path not found, the popup's")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
