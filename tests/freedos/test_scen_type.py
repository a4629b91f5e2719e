"""Real-DOS scenario: the hot key during a long TYPE to the screen.  The popup
comes between two of TYPE's writes and shows the start page exactly; after
Esc TYPE goes on, and its last lines stand on the screen as in the file."""
import unittest

from freedos import main
from expected import doc_lines, link_at, text_page
from fdscenario import Scenario, at_prompt

START = doc_lines("START.TXT")


class LongType(Scenario):
    def test_popup_during_a_long_type(self):
        lines = ["line %04d of the long text %s" % (n, "." * (n % 40)) for n in range(1000)]
        self.session(["CD HELP", "\\POPHELP", "CD \\", "CLS"],
                     files={"LONG.TXT": "".join(t + "\r\n" for t in lines)})
        self.type_line("TYPE LONG.TXT")
        self.key("Return")
        self.wait_for(lambda sc: sc.text(sc.cursor[0] - 1).startswith("line ") and not at_prompt(sc),
                      "TYPE under way", settled=False)
        self.key("ctrl+BackSpace")
        self.expect(text_page(START, "START.TXT", 0, 2, link_at(START, 2)), "the popup", timeout=30)
        self.key("Escape")
        done = self.wait_for(at_prompt, "TYPE's end", timeout=60)
        # The screen scrolled on to the end of the file, as without the popup.
        self.assertEqual(done.cursor, (24, 4))
        self.assertEqual([t.rstrip() for t in done.texts()], lines[-23:] + ["", "A:\\>"])


if __name__ == "__main__":
    main()
