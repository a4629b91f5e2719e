"""DOSBox scenario: Find over the test application.  Alt+F, a word that only
a document two links away holds (and one of the three-letter subdirectory),
Enter: that document with the word selected; F3: the next place, in the
subdirectory's document; / again with the last text selected; Left back
through the history; Esc: the application's screen as before, its verdict
clean."""
import sys
import unittest

from scenario import Scenario, doc_lines, link_at, text_page
from expected import find_prompt, found_page

START = doc_lines("START.TXT")
TWO = doc_lines("TWOAWAY.TXT")
NEXT = doc_lines("FAL\\FALNEXT.TXT")
WORD = "kookaburra"


def start(cur):
    return text_page(START, "START.TXT", 0, cur, link_at(START, cur))


class Find(Scenario):
    def test_find_two_links_away_then_the_next_and_back(self):
        self.session(["CD HELP", "..\\POPHELP", "CD \\"], limit=400)
        app = self.start_app("D B")
        self.popup()
        first = self.settled(self.expect(start(2), "first page"))

        self.key("alt+f")
        self.expect(find_prompt(start(2), ""), "the prompt, nothing looked for yet")
        self.key(*WORD)
        self.expect(find_prompt(start(2), WORD), "the word typed")
        self.key("Return")
        self.expect(found_page(TWO, "TWOAWAY.TXT", 3, WORD), "the word two links away, selected")

        self.key("F3")
        self.expect(found_page(NEXT, "FALNEXT.TXT", 2, WORD), "F3: the next place, in FAL")
        self.key("slash")
        self.expect(find_prompt(found_page(NEXT, "FALNEXT.TXT", 2, WORD), WORD, whole=True),
                    "/ with the last text selected")
        self.key("Escape")
        self.expect(found_page(NEXT, "FALNEXT.TXT", 2, WORD), "Esc leaves the prompt and the page")

        self.key("Left")
        self.expect(text_page(TWO, "TWOAWAY.TXT", 0, 3, (-1, -1)), "Left: the line of the first match")
        self.key("Left")
        self.assert_same(first, self.expect(start(2), "Left: the start page"), "the start page again")
        self.leave_to_app(app)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
