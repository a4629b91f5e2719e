"""DOSBox, machine=cga (a colour adapter without an EGA, where PopHelp's
every copy to or from video memory blanks the display through the mode port
3D8h): a program that has turned blinking off (NOBLINK.COM: its mode value
with bit 5 clear in the port and in 0040:0065, as the BIOS keeps it) shows
bright backgrounds.  After the popup and Esc those cells must still show a
bright background, steadily: blinking stays off, the port gets back the
value 0040:0065 holds.  Each screen is read from shots over 0.7 s, longer
than a blink period (the top of screen.py tells how blinking shows)."""
import unittest

import screen
from dosbox import dos_program

START = "Start page of the blinking test\r\n"
STATUS = "FILE: START.TXT"
READY = "--ready--"
TEXT = "Bright background, steady"
ROWS = {10: 0x9F, 11: 0xCE, 12: 0xF1}     # NOBLINK's rows and their attributes


def expected_rows(glyphs):
    """NOBLINK's rows as a screen without blinking reads them back."""
    return {r: [glyphs.canonical(ord(TEXT[c]) if c < len(TEXT) else 0x20, attr, blinking=False)
                for c in range(80)] for r, attr in ROWS.items()}


def shown_rows(sc):
    return {r: sc.cells[r] for r in ROWS}


class CgaBlinking(unittest.TestCase):
    def test_blinking_stays_off_after_the_popup(self):
        s = screen.Interactive(limit=110, machine="cga")
        self.addCleanup(s.quit)
        for name in ("POPHELP.COM", "NOBLINK.COM"):
            s.put_file(name, dos_program(name))
        s.put("START.TXT", START)
        s.start(["CLS", "POPHELP", "ECHO " + READY])
        s.wait_text(READY, timeout=30)
        glyphs = screen.load_glyphs("cga")
        want = expected_rows(glyphs)
        self.assertTrue(all(bg >= 8 and not blink for row in want.values() for _, _, bg, blink in row))

        s.type("NOBLINK\r")
        s.wait_text(TEXT, timeout=15, glyphs=glyphs)
        before = screen.wait_until("NOBLINK's bright backgrounds", lambda: (
            lambda sc: sc if shown_rows(sc) == want else None)(s.screen(glyphs)), 15, step=0.1)
        again = s.screen(glyphs)
        self.assertEqual(shown_rows(again), want, "bright backgrounds on a second read")
        self.assertEqual(again.cells, before.cells)
        # The cursor blinks: read until it has been seen.
        cursor = s.screen_with_cursor(glyphs).cursor
        self.assertIsNotNone(cursor, "NOBLINK's cursor")

        s.keys("ctrl+BackSpace")
        got = s.wait_text(STATUS, timeout=15, glyphs=glyphs)
        self.assertEqual(got.text(0).rstrip(), "Start page of the blinking test")
        s.keys("Escape")
        try:
            screen.wait_until("NOBLINK's screen back", lambda: s.screen(glyphs).cells == before.cells,
                              15, step=0.1)
        except TimeoutError:
            now = s.screen(glyphs)
            self.fail("after Esc, NOBLINK's rows read %s, not %s" % (
                {r: now.cells[r][0] for r in ROWS}, {r: want[r][0] for r in ROWS}))
        for read in ("first", "second"):
            now = s.screen(glyphs)
            self.assertEqual(shown_rows(now), want, "bright backgrounds after Esc, %s read" % read)
        self.assertFalse(now.blinking)
        self.assertEqual(s.screen_with_cursor(glyphs).cursor, cursor)
        s.keys("y")
        s.wait_text(READY, timeout=15, glyphs=glyphs)


if __name__ == "__main__":
    unittest.main()
