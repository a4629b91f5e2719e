"""FreeDOS: the hot key while a BIOS video call is in progress. SLOWVID, loaded
before PopHelp, enables interrupts inside each teletype call (INT 10h
AH=0Eh) that TTYROW makes and waits for a tick before it chains on; TTYROW
writes the row "see <START.TXT> here" that way once Ctrl is held, with
interrupts disabled between the calls, then waits for a key through the
BIOS. So the Ctrl of the hot key starts the row and its Backspace comes
while the row is being written: the popup must wait until the row is whole,
so the viewer shows the screen as the document NONAME with the row's link
selected, and Esc gives back the row with the cursor at its end. A popup
inside a video call would show a cut row, no link in it."""
import unittest

from freedos import main
from expected import text_page
from fdscenario import PROGRAMS, Scenario, at_prompt

ROW = "see <START.TXT> here"
LINK = (ROW.index("<"), ROW.index(">"))
PLAIN = 0x07                              # mode 3's blank screen


def written_screen():
    """TTYROW's screen: the row at the top of a cleared screen."""
    cells = [(0x20, PLAIN)] * 2000
    cells[:len(ROW)] = [(ord(ch), PLAIN) for ch in ROW]
    return cells


def noname():
    """The viewer on that screen as context help: rows 0-23 as text, the
    link selected."""
    lines = [ROW.ljust(80)] + [" " * 80] * 23
    return text_page(lines, "NONAME", 0, 0, LINK)


class SlowVideoHandler(Scenario):
    def test_popup_waits_until_the_row_being_written_is_whole(self):
        self.session(["SLOWVID", "CD HELP", "\\POPHELP", "CD \\"],
                     programs=PROGRAMS + ("SLOWVID.COM", "TTYROW.COM"))
        self.type_line("TTYROW")
        self.key("Return")
        cleared = [(0x20, PLAIN)] * 2000
        got = self.expect(cleared, "TTYROW's cleared screen")
        self.assertEqual(got.cursor, (0, 0))
        # Ctrl starts the row; Backspace follows while it is being written.
        self.key("ctrl+BackSpace")
        self.expect(noname(), "NONAME with the whole row, its link selected", timeout=15)
        self.key("Escape")
        got = self.expect(written_screen(), "the row back after Esc")
        self.assertEqual(got.cursor, (0, len(ROW)))
        self.key("x")                         # TTYROW's key: it ends
        self.wait_for(at_prompt, "the prompt after TTYROW")


if __name__ == "__main__":
    main()
