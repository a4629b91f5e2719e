"""A note the program holds on the speaker is still its own after a popup.
NOTE tunes timer channel 2 to divisor 5000 and turns the speaker on; the
hot key opens the viewer over it, a key the viewer has no use for (F2)
would beep, Esc.  Then NOTE listens to its note: channel 2's count, latched
and read back, still runs down from 5000 ("NOTE held"), where a tone of
PopHelp's would have left it at its own divisor ("NOTE changed" with the
highest count).  NOTE reads no key before the "." typed last, so no step
depends on time."""
import unittest

from freedos import exit_code_line, main
from expected import READY, start_page
from fdscenario import Scenario


def rows(sc):
    return [t.rstrip() for t in sc.texts()]


class NoteHeld(Scenario):
    def test_the_programs_note_keeps_its_divisor(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\", "NOTE", exit_code_line(0)],
                     programs=("POPHELP.COM", "NOTE.COM"), wait="note")
        before = self.screen()
        self.popup()
        self.expect(start_page(2), "the first page over the note")
        self.key("F2")                       # no use in the viewer: the beep
        self.expect(start_page(2), "the first page after F2")
        self.key("Escape")
        self.expect_same(before, "the program's screen after Esc")
        self.key(".")
        got = self.wait_for(lambda sc: READY in rows(sc), "NOTE's end", 15)
        verdict = [t for t in rows(got) if t.startswith("NOTE ")]
        self.assertEqual(verdict, ["NOTE held"], "\n".join(rows(got)))
        self.m.quit()
        self.assertEqual(self.m.exit_code(0), 0)


if __name__ == "__main__":
    main()
