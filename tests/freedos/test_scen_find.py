"""Real-DOS scenario: Find over the test application.  Alt+F, a word that
only a document two links away holds (and one of the three-letter
subdirectory), Enter: that document with the word selected; F3: the next
place, in the subdirectory's document, which DOS's directory search found;
Left back through the history; Esc: the application's screen and cursor
exactly as before, its verdict clean."""
import unittest

from freedos import main
from expected import doc_lines, find_prompt, found_page, start_page, text_page
from fdscenario import Scenario

TWO = doc_lines("TWOAWAY.TXT")
NEXT = doc_lines("FAL\\FALNEXT.TXT")
WORD = "kookaburra"


class Find(Scenario):
    def test_find_two_links_away_then_the_next_and_back(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"])
        app = self.start_app("D B")
        self.popup()
        self.expect(start_page(2), "the first page")

        self.key("alt+f")
        self.expect(find_prompt(start_page(2), ""), "the prompt, nothing looked for yet")
        for n in range(len(WORD)):        # the viewer drops keys that wait behind the one it takes
            self.key(WORD[n])
            self.wait_status("Find: " + WORD[:n + 1])
        self.expect(find_prompt(start_page(2), WORD), "the word typed")
        self.key("Return")
        self.expect(found_page(TWO, "TWOAWAY.TXT", 3, WORD), "the word two links away, selected",
                    timeout=20)

        self.key("F3")
        self.expect(found_page(NEXT, "FALNEXT.TXT", 2, WORD), "F3: the next place, in FAL",
                    timeout=20)
        self.key("Left")
        self.expect(text_page(TWO, "TWOAWAY.TXT", 0, 3, (-1, -1)), "Left: the line of the first match")
        self.key("Left")
        self.expect(start_page(2), "Left: the start page")
        self.leave_to_app(app)
        self.assert_clean_verdict()


if __name__ == "__main__":
    main()
