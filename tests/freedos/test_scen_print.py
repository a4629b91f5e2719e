"""Real-DOS scenario: Alt+P with LPT1 captured by QEMU.  A text document with
tabs, a line longer than the loader keeps, trailing blanks and an empty line
prints as the loader holds it, each line with CR LF, then one form feed; a
screen image prints its 25 rows without trailing blanks, the captured
application screen its 24 full lines.  The view is the same after each
print."""
import os
import unittest

from freedos import main
from expected import (HELP_SET, capture_page, loaded_lines, picture, picture_cells,
                      printout_of_screen, printout_of_text, text_page)
from fdscenario import Scenario

START = (b"Printing\r\n"
         b"\tone tab\r\n"
         b"ab\tcd\t\tef\r\n"
         b"trailing blanks   \r\n"
         b"\r\n"
         + b"long " * 60 + b"end\r\n"
         + b"y" * 250 + b"\tz\r\n"
         b"<PICTURE.SCR>\r\n")
LINES = loaded_lines(START)
TEXT = [line.decode("latin-1") for line in LINES]


class Printing(Scenario):
    def wait_printed(self, want, what):
        try:
            self.m.wait_for(lambda sc: len(self.m.printed()) >= len(want), what, 15)
        except AssertionError:
            pass
        self.assertEqual(self.m.printed(), want, what)

    def test_alt_p_on_a_text_page_and_a_screen_image(self):
        with open(os.path.join(HELP_SET, "PICTURE.SCR"), "rb") as f:
            image_file = f.read()
        self.session(["CD PRINTS", "\\POPHELP", "CD \\"], printer=True,
                     files={"PRINTS\\START.TXT": START, "PRINTS\\PICTURE.SCR": image_file})
        self.popup()
        last = len(LINES) - 1
        view = text_page(TEXT, "START.TXT", 0, last, (0, len(TEXT[last]) - 1))
        before = self.expect(view, "the start page with its one link")
        self.key("alt+p")
        text = printout_of_text(LINES)
        self.wait_printed(text, "the text page's printout")
        self.expect_same(before, "the view after printing")

        self.key("Return")
        image = self.expect(picture(0), "the screen image, its first link selected")
        self.key("alt+p")
        self.wait_printed(text + printout_of_screen(picture_cells()), "the screen image's printout")
        self.expect_same(image, "the screen image after printing")
        self.key("Escape")

    def test_alt_p_on_the_captured_application_screen(self):
        # NONAME: 24 lines of 80 characters, trailing blanks kept.
        self.session(["CD HELP", "\\POPHELP", "CD \\"], printer=True)
        app = self.start_app("L D B")
        self.popup()
        view = self.expect(text_page(capture_page(), "NONAME", 0, 10, (30, 39)), "NONAME")
        self.key("alt+p")
        self.wait_printed(printout_of_text([t.encode("latin-1") for t in capture_page()]),
                          "NONAME's printout")
        self.expect_same(view, "NONAME after printing")
        self.leave_to_app(app)
        self.assert_clean_verdict()


if __name__ == "__main__":
    main()
