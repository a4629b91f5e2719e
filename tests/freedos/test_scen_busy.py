"""Real-DOS scenario: the hot key while DOS is busy copying a 3 MB file on
the hard disk C:.  InDOS is set nearly all the time and no idle interrupt
comes, so the popup waits for a moment when DOS is free: it shows the start
page exactly and Esc puts the screen back, or, when no such moment comes
within about two seconds, the request is dropped (with a short tone) and no
viewer comes up later to take keys meant for the shell.  Either way the copy
ends with a file that is byte for byte the original.  (test_scen_type: the
same during a long TYPE.)"""
import random
import unittest

from freedos import DOS, EXACT, main
from expected import doc_lines, link_at, text_page
from fdscenario import Scenario, at_prompt

START = doc_lines("START.TXT")
SIZE = 3 * 1024 * 1024
LINE = "COPY C:\\BIG.DAT C:\\COPY.DAT"


class Busy(Scenario):
    def test_popup_during_a_long_copy(self):
        data = random.Random(10).randbytes(SIZE)
        self.session(["CD HELP", "\\POPHELP", "CD \\", "CLS"], files={"C:\\BIG.DAT": data},
                     hard_disk=True, icount=True)
        self.type_line(LINE)
        row = self.screen().cursor[0]
        self.key("Return")
        # Under way: off the command line, what COPY prints while it copies
        # (FreeCOM the names, MS-DOS nothing), no prompt yet.
        started = DOS.copy_started("C:\\BIG.DAT", "C:\\COPY.DAT")
        before = self.wait_for(lambda sc: sc.cursor[0] > row and not at_prompt(sc) and
                               [t.rstrip() for t in sc.texts()[row + 1:row + 1 + len(started)]] == started,
                               "the copy under way")
        self.key("ctrl+BackSpace")
        page = text_page(START, "START.TXT", 0, 2, link_at(START, 2))
        shown = lambda sc: not sc.differences(EXACT, page)
        got = self.wait_for(lambda sc: shown(sc) or at_prompt(sc), "the popup, or the copy's end", timeout=60)
        if shown(got):
            self.key("Escape")
            # Esc gives back the screen of that moment exactly.
            self.wait_for(lambda sc: sc == before or at_prompt(sc), "the screen back", timeout=30)
        done = self.wait_for(at_prompt, "the copy's end", timeout=60)
        # Above the prompt, what COPY and the shell printed: nothing of the popup.
        self.assertEqual([t.rstrip() for t in done.texts()[:row + 4]],
                         [t.rstrip() for t in before.texts()[:row + 1]] + started + DOS.copy_done
                         + ["", "A:\\>"])
        # No viewer comes up now: what is typed is the shell's.
        self.command("REM the shell's")
        self.m.quit()
        self.assertEqual(self.m.read("C:\\COPY.DAT"), data)


if __name__ == "__main__":
    main()
