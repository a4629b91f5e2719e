"""DOSBox scenario: start-up on the console, the first page over the test
application, the text-page keys, the message box of a missing document, and
Esc putting the application back exactly; its verdict file says OK."""
import sys
import unittest

from scenario import (READY, Scenario, doc_lines, exit_code_lines, link_at, message_box,
                      text_page, title_line)

START = doc_lines("START.TXT")


def page(top, cur, sel="link", **kw):
    """A view of START.TXT: sel "link" selects the first link of line cur."""
    if sel == "link":
        sel = link_at(START, cur)
    return text_page(START, "START.TXT", top, cur, sel, **kw)


class TextPages(Scenario):
    def test_start_up_pages_keys_message_box_and_esc(self):
        self.session(["CLS", "CD NOSTART", "..\\POPHELP"] + exit_code_lines(0) +
                     ["CD \\HELP", "..\\POPHELP"] + exit_code_lines(1) + ["CD \\"], limit=300)
        # Without a start document: one line and exit code 1; then the banner.
        got = self.screen()
        self.assertEqual([got.text(r).rstrip() for r in range(3)],
                         ["START.TXT: FILE NOT FOUND", title_line(), "  Start --  (Ctrl) BS"])
        self.assertEqual(got.text(3).rstrip(), "  Exit -- ESC" + READY)
        self.assertEqual(self.read("RC0.TXT").strip(), b"1")
        self.assertEqual(self.read("RC1.TXT").strip(), b"0")

        app = self.start_app("D B")
        self.popup()
        # The first page, its status line and the first link in the box colour.
        got = self.expect(page(0, 2), "first page")
        self.assertEqual(got.text(24)[7:37], "Screen 1 of 3  FILE: START.TXT")
        self.assertEqual(got.attr(2, 2), 0x4A)

        steps = [
            ("Next", page(24, 28), "PgDn to the first link of page 2"),
            ("Next", page(48, 52, None), "PgDn to page 3, which has no link"),
            ("End", page(48, 52, None), "End on the last page changes nothing"),
            ("Prior", page(24, 28), "PgUp"),
            ("Home", page(0, 2), "Home"),
            ("End", page(48, 59, None), "End"),
            ("Home", page(0, 2), "Home again"),
            ("Prior", page(0, 2), "PgUp on the first page changes nothing"),
            ("Down", page(0, 3), "Down to the next link"),
            ("Up", page(0, 2), "Up back to the first link"),
        ]
        shown = page(0, 2)
        for key, cells, what in steps:
            if cells == shown:
                self.still(key, cells, what)
            else:
                self.key(key)
                self.expect(cells, what)
            shown = cells

        # "+" moves a line cursor; past the page's last line the window scrolls.
        self.key(*["plus"] * 8)
        self.expect(page(0, 10, (-1, -1)), "+ eight times: line cursor on line 10")
        self.key(*["plus"] * 14)
        self.expect(page(1, 24, (-1, -1), bottom=24), "+ past the page: window one line down")
        self.key("minus")
        self.expect(page(1, 23, (-1, -1), bottom=24, status_cur=24), "- moves the cursor up")

        # Sideways in steps of 32: the link goes out of view, the long line
        # moves, the right mark goes once it fits; back at 0 the link returns.
        self.key("Home")
        self.expect(page(0, 2), "Home")
        self.key("ctrl+Right")
        self.expect(page(0, 2, (-1, -1), offset=32), "Ctrl+Right to 32")
        self.key("ctrl+Right")
        got = self.expect(page(0, 2, (-1, -1), offset=64), "Ctrl+Right to 64")
        self.assertTrue(got.text(9).startswith("          ninety columns on"))
        self.key("ctrl+Left", "ctrl+Left")
        self.expect(page(0, 2), "Ctrl+Left twice, back to 0")

        # A missing document: the box, then the same view after any key.
        self.key("Down", "Down", "Down")
        before = self.settled(self.expect(page(0, 5), "the link to MISSING.TXT"))
        self.key("Return")
        self.expect(message_box(page(0, 5), "MISSING.TXT: file not found -- HIT ANY KEY TO CONTINUE"),
                    "message box")
        self.key("space", after_beep=True)
        self.assert_same(before, self.expect(page(0, 5), "box gone"), "after the box")

        # Esc: the application's screen and cursor exactly as before.
        self.leave_to_app(app)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
