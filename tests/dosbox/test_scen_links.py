"""DOSBox scenario: following links over the test application.  Page and line
targets, a searched text, a screen-image document with its blinking link,
a "CD" link, the three-letter subdirectory, F1, Ctrl+Home, and Left back
through the history; the application's verdict file says OK afterwards."""
import sys
import unittest

from scenario import Scenario, doc_lines, link_at, text_page
from expected import picture

START = doc_lines("START.TXT")
GUIDE = doc_lines("GUIDE.TXT")
HELP = doc_lines("HELP.TXT")
SUB_START = doc_lines("SUB\\START.TXT")
SUB_LOCAL = doc_lines("SUB\\LOCAL.TXT")
FALLBACK = doc_lines("FAL\\FALLBACK.TXT")


def start(cur):
    return text_page(START, "START.TXT", 0, cur, link_at(START, cur))


def first_page(lines, name):
    return text_page(lines, name, 0, 2, link_at(lines, 2))


class Links(Scenario):
    def test_links_targets_picture_directories_and_history(self):
        self.session(["CD HELP", "..\\POPHELP", "CD \\"], limit=400)
        app = self.start_app("D B")
        self.popup()
        self.expect(start(2), "first page")

        # Page 2, line 5 of the guide, with that line's link selected.
        self.key("Down", "Return")
        self.expect(text_page(GUIDE, "GUIDE.TXT", 24, 28, link_at(GUIDE, 28)), "GUIDE.TXT 2 5")
        self.key("Left")
        self.expect(start(3), "back on the line of the followed link")

        # A search: the found text highlighted exactly, whatever its case.
        self.key("Down", "Return")
        at = GUIDE[58].lower().index("needle in the guide")
        self.expect(text_page(GUIDE, "GUIDE.TXT", 48, 58, (at, at + 18)), "the searched text")
        self.key("Left")
        self.expect(start(4), "back from the search")

        # The screen image: all 25 rows as stored, the selected link blinking.
        self.key("Down", "Down", "Return")
        got = self.expect(picture(0), "the screen image with its first link")
        self.assertTrue(got.cells[6][10][3] and not got.cells[6][40][3])
        for key, n in (("Down", 1), ("Down", 2), ("Down", 2), ("Up", 1)):
            self.key(key)
            self.expect(picture(n), "%s on the screen image" % key)
        self.key("Return")
        self.expect(first_page(HELP, "HELP.TXT"), "HELP.TXT from the screen image")
        self.key("Left")
        self.expect(picture(1), "back on the screen image with its second link")
        self.key("Left")
        self.expect(start(6), "back from the screen image")

        # "CD": the subdirectory's own START.TXT; its links are looked up there.
        self.key("Down", "Return")
        self.expect(first_page(SUB_START, "START.TXT"), "CD SUB")
        self.key("Return")
        self.expect(first_page(SUB_LOCAL, "LOCAL.TXT"), "a document of the subdirectory")
        self.key("Left")
        self.expect(first_page(SUB_START, "START.TXT"), "back in the subdirectory")
        self.key("Left")
        self.expect(start(7), "back from the subdirectory")

        # A document found in the subdirectory named after its first letters.
        self.key("Down", "Return")
        self.expect(first_page(FALLBACK, "FALLBACK.TXT"), "FAL\\FALLBACK.TXT")
        self.key("Left")
        self.expect(start(8), "back from FALLBACK.TXT")

        # F1 from the subdirectory shows the home HELP.TXT; Left returns to
        # the subdirectory; Ctrl+Home empties the history.
        self.key("Up", "Return", "Return")
        self.expect(first_page(SUB_LOCAL, "LOCAL.TXT"), "LOCAL.TXT again")
        self.key("F1")
        self.expect(first_page(HELP, "HELP.TXT"), "F1")
        self.key("Left")
        self.expect(first_page(SUB_LOCAL, "LOCAL.TXT"), "Left after F1")
        self.key("F1", "ctrl+Home")
        before = self.settled(self.expect(start(2), "Ctrl+Home"))
        self.assert_same(before, self.still("Left", start(2), "Left with an empty history"),
                         "Left with an empty history")

        self.leave_to_app(app)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
