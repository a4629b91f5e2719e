"""DOSBox: the popup over a program that shows video page 1 (PAGEONE.COM,
waiting for a key through the BIOS, with text of its own on pages 0 and 1
and a cursor of its own on each).  The display shows the viewer, drawn on
the page shown; after Esc page 1 and its cursor are back, and when PAGEONE
shows page 0 again that page is as it left it too, cursor and all.  (The
FreeDOS test of the same name compares all video memory.)"""
import unittest

from scenario import (PROGRAMS, Scenario, doc_lines, link_at, text_page)
from expected import PAGEONE_CURSORS, pageone_cells

START = doc_lines("START.TXT")


class ShownPage(Scenario):
    def shown(self, page, what):
        """Waits for PAGEONE's page on the display, with its cursor seen."""
        return self.expect_cursor(pageone_cells(page), PAGEONE_CURSORS[page], what)

    def test_viewer_on_the_page_shown_and_both_pages_back(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"], programs=PROGRAMS + ("PAGEONE.COM",))
        self.s.type_echoed("PAGEONE", self.glyphs)
        self.s.keys("Return")
        page1 = self.shown(1, "page 1 shown")
        self.s.keys("ctrl+BackSpace")
        self.expect(text_page(START, "START.TXT", 0, 2, link_at(START, 2)), "the viewer on the page shown")
        self.s.keys("Escape")
        self.wait_same(page1, "page 1 back after Esc")
        self.s.keys("y")                 # PAGEONE shows page 0 and waits again
        self.shown(0, "page 0 as PAGEONE left it")
        self.s.keys("y")
        self.wait_for(lambda sc: any(t.startswith("C:\\>") for t in sc.texts()), "the prompt after PAGEONE")


if __name__ == "__main__":
    unittest.main()
