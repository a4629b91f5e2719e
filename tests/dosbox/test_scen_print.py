"""DOSBox scenario: Alt+P over the test application.  DOSBox takes LPT1 but
keeps no printout, so what is checked is what the user sees: the blinking
"Please Wait" notice on the status row while a 400-line document prints,
no message box, and the same view afterwards.  (The bytes sent to the
printer and printer failures are for the host tests on the simulated PC.)
The emulated processor is slowed down for this session, or the print is
over before any screenshot can see the notice.  Under load a read may still
catch a window half redrawn, and the notice may be gone by the next one:
then the document is printed again, up to three times in all."""
import sys
import unittest

from scenario import Scenario, doc_lines, link_at, text_page

START = doc_lines("START.TXT")
BIG = doc_lines("BIG.TXT")


class Printing(Scenario):
    def test_alt_p_shows_the_notice_and_leaves_the_view(self):
        self.session(["CD HELP", "..\\POPHELP", "CD \\", "CONFIG -set cpu cycles=fixed 200"],
                     limit=150)
        app = self.start_app("D B")
        self.popup()
        self.expect(text_page(START, "START.TXT", 0, 2, link_at(START, 2)), "first page", timeout=15)
        self.key("Next", "Down", "Return")
        self.print_notice(text_page(BIG, "BIG.TXT", 0, 2, link_at(BIG, 2)), "BIG.TXT")
        self.leave_to_app(app)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
