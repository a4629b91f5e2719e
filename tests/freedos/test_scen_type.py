"""Real-DOS scenario: the hot key during a long TYPE to the screen.  On
FreeDOS the popup comes between two of TYPE's writes and shows the start
page exactly; after Esc TYPE goes on, and its last lines stand on the screen
as in the file.  MS-DOS's TYPE keeps DOS busy nearly all the time (the
profile's type_leaves_dos_free): there the popup comes as on FreeDOS or the
hot key is dropped; either way TYPE ends as without it, no viewer comes up
late at the prompt, and the next hot key pops up."""
import unittest

from freedos import DOS, EXACT, main
from expected import doc_lines, link_at, text_page
from fdscenario import Scenario, at_prompt

START = doc_lines("START.TXT")
POPUP = text_page(START, "START.TXT", 0, 2, link_at(START, 2))


def shows_popup(sc):
    return not sc.differences(EXACT, POPUP)


HOT_KEY_TICKS = 36      # a hot key is served within about two seconds, or dropped


class LongType(Scenario):
    def ticks(self):
        return int.from_bytes(self.m.bda()[0x6C:0x70], "little")

    def test_popup_during_a_long_type(self):
        lines = ["line %04d of the long text %s" % (n, "." * (n % 40)) for n in range(1000)]
        self.session(["CD HELP", "\\POPHELP", "CD \\", "CLS"],
                     files={"LONG.TXT": "".join(t + "\r\n" for t in lines)})
        self.type_line("TYPE LONG.TXT")
        self.key("Return")
        self.wait_for(lambda sc: sc.text(sc.cursor[0] - 1).startswith("line ") and not at_prompt(sc),
                      "TYPE under way", settled=False)
        pressed = self.ticks()
        self.key("ctrl+BackSpace")
        if DOS.type_leaves_dos_free:
            self.expect(POPUP, "the popup", timeout=30)
            self.key("Escape")
        else:
            got = self.wait_for(lambda sc: shows_popup(sc) or at_prompt(sc), "the popup or TYPE's end", 60)
            if shows_popup(got):
                # Within the hot key's time (the read of the screen takes a tick or two).
                self.assertLessEqual(self.ticks() - pressed, HOT_KEY_TICKS + 4, "a late popup")
                self.key("Escape")
        done = self.wait_for(at_prompt, "TYPE's end", timeout=60)
        # The screen scrolled on to the end of the file, as without the popup.
        self.assertEqual(done.cursor, (24, 4))
        self.assertEqual([t.rstrip() for t in done.texts()], lines[-23:] + ["", "A:\\>"])
        if not DOS.type_leaves_dos_free:
            # A request still waiting would be served at once at the prompt,
            # where DOS's idle interrupt comes all the time, before the shell
            # echoes what is typed; the next hot key is served.
            self.command("ECHO no late popup")
            self.popup()
            self.expect(POPUP, "the popup at the prompt")
            self.key("Escape")
            self.wait_for(at_prompt, "the prompt after Esc")


if __name__ == "__main__":
    main()
