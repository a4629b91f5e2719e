"""Real-DOS scenario: the popup at the DOS prompt, where the shell waits for a
line with InDOS set and the popup comes from the idle interrupt: text-page
keys and a link followed on exact screens, then Esc puts the prompt's screen,
cursor position and cursor shape back exactly."""
import unittest

from freedos import main
from expected import doc_lines, link_at, message_box, text_page
from fdscenario import Scenario

START = doc_lines("START.TXT")
GUIDE = doc_lines("GUIDE.TXT")


def page(top, cur, sel="link", **kw):
    if sel == "link":
        sel = link_at(START, cur)
    return text_page(START, "START.TXT", top, cur, sel, **kw)


class AtThePrompt(Scenario):
    def test_popup_at_the_prompt_keys_and_esc(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"])
        prompt = self.screen()
        self.assertEqual(prompt.text(prompt.cursor[0])[:4], "A:\\>")
        self.popup()
        self.expect(page(0, 2), "the first page")
        for key, cells, what in [
                ("Next", page(24, 28), "PgDn"),
                ("End", page(48, 59, None), "End"),
                ("Home", page(0, 2), "Home"),
                ("Down", page(0, 3), "Down to the next link"),
                ("Return", text_page(GUIDE, "GUIDE.TXT", 24, 28, link_at(GUIDE, 28)), "the link to page 2, line 5"),
                ("Left", page(0, 3), "Left: back"),
                ("Down", page(0, 4), "Down"),
                ("Down", page(0, 5), "Down to MISSING.TXT"),
                ("Return", message_box(page(0, 5), "MISSING.TXT: file not found -- HIT ANY KEY TO CONTINUE"),
                 "the message box"),
                ("space", page(0, 5), "the box gone")]:
            self.key(key)
            self.expect(cells, what)
        self.key("Escape")
        self.expect_same(prompt, "the prompt after Esc")
        # The shell takes the next line as if nothing had happened.
        got = self.command("ECHO still here")
        self.assertIn("still here", [t.rstrip() for t in got.texts()])


if __name__ == "__main__":
    main()
