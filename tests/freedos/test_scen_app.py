"""Real-DOS scenario: popups over the test application.  Over its two key
waits, through DOS (the popup from the idle interrupt) and through the BIOS
(from the timer tick), and as context help on the link it shows: its screen
and cursor come back exactly and its verdict is clean."""
import unittest

from freedos import main
from expected import capture_page, doc_lines, link_at, start_page, text_page
from fdscenario import Scenario

HELP = doc_lines("HELP.TXT")


class OverTheApplication(Scenario):
    def test_popups_over_the_application_dos_and_bios_waits(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"])
        app = self.start_app("D B")
        self.popup()
        self.expect(start_page(2), "the first page over the DOS wait")
        self.leave_to_app(app)
        self.key("x")                    # the DOS wait ends, the BIOS wait begins
        self.popup()
        self.expect(start_page(2), "the first page over the BIOS wait")
        self.key("Down")
        self.expect(start_page(3), "Down")
        self.leave_to_app(app)
        self.assert_clean_verdict(keys=("y",))

    def test_context_help_on_the_application_screen(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"])
        app = self.start_app("L D B")
        self.popup()
        noname = text_page(capture_page(), "NONAME", 0, 10, (30, 39))
        self.expect(noname, "NONAME with the application's link selected")
        self.key("Return")
        self.expect(text_page(HELP, "HELP.TXT", 0, 2, link_at(HELP, 2)), "the link followed")
        self.key("Left")
        self.expect(noname, "Left back to NONAME")
        self.leave_to_app(app)
        self.assert_clean_verdict()


if __name__ == "__main__":
    main()
