"""Real-DOS scenario: Find over the test application.  Alt+F, a word that
only a document two links away holds (and one of the three-letter
subdirectory), Enter: that document with the word selected; F3: the next
place, in the subdirectory's document, which DOS's directory search found;
Left back through the history; Esc: the application's screen and cursor
exactly as before, its verdict clean.  And Find in documents of more than
one 4 KB read: a word across the first read's end, a word in a document
of exactly 4,096 bytes."""
import unittest

from freedos import main
from expected import doc_lines, find_prompt, found_page, start_page, text_page
from fdscenario import Scenario

TWO = doc_lines("TWOAWAY.TXT")
NEXT = doc_lines("FAL\\FALNEXT.TXT")
WORD = "kookaburra"

# A word whose bytes 4092-4097 lie across the first 4,096-byte read, and a
# document of exactly 4,096 bytes that holds it in its last line.
BIG_LINES = [("%02d " % i) * 83 + "a" for i in range(16)] + ["f" * 59 + " numbat here"]
BIG2_LINES = [("%02d " % i) * 84 + "ab" for i in range(15)] + ["numbat " + "x" * 247]


def text_file(lines):
    return "".join(line + "\r\n" for line in lines)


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

    def test_find_across_reads_of_a_document(self):
        big, big2 = text_file(BIG_LINES), text_file(BIG2_LINES)
        assert big.index("numbat") == 4092 and len(big2) == 4096, (big.index("numbat"), len(big2))
        self.session(["CD HELP", "\\POPHELP", "CD \\"],
                     files={"HELP\\BIG.TXT": big, "HELP\\BIG2.TXT": big2})
        self.popup()
        self.expect(start_page(2), "the first page")
        self.key("alt+f")
        self.expect(find_prompt(start_page(2), ""), "the prompt")
        for n in range(len("numbat")):
            self.key("numbat"[n])
            self.wait_status("Find: " + "numbat"[:n + 1])
        self.key("Return")
        self.expect(found_page(BIG_LINES, "BIG.TXT", 16, "numbat"), "the word across the first read's end",
                    timeout=20)
        self.key("F3")
        self.expect(found_page(BIG2_LINES, "BIG2.TXT", 15, "numbat"), "F3: the word at the end of 4,096 bytes",
                    timeout=20)


if __name__ == "__main__":
    main()
