"""DOSBox scenario: Alt+P over the test application.  DOSBox takes LPT1 but
keeps no printout, so what is checked is what the user sees: the blinking
"Please Wait" notice on the status row while a 400-line document prints,
no message box, and the same view afterwards.  (The bytes sent to the
printer and printer failures are for the host tests on the simulated PC.)
The emulated processor is slowed down for this session, or the print is
over before any screenshot can see the notice.  Under load a read may still
catch a window half redrawn, and the notice may be gone by the next one:
then the document is printed again, up to three times in all."""
import sys
import time
import unittest

import screen
from scenario import Scenario, doc_lines, link_at, text_page

START = doc_lines("START.TXT")
BIG = doc_lines("BIG.TXT")


class Printing(Scenario):
    def test_alt_p_shows_the_notice_and_leaves_the_view(self):
        self.session(["CD HELP", "..\\POPHELP", "CD \\", "CONFIG -set cpu cycles=fixed 200"],
                     limit=150)
        app = self.start_app("D B")
        self.popup()
        self.expect(text_page(START, "START.TXT", 0, 2, link_at(START, 2)), "first page", timeout=15)
        self.key("Next", "Down", "Return")
        before = self.expect(text_page(BIG, "BIG.TXT", 0, 2, link_at(BIG, 2)), "BIG.TXT", timeout=15)

        # The status band where the notice goes; one shot may catch the
        # blinking notice in its blank phase, which differs from it too.
        band = [self.glyphs.canonical(ch, a) for ch, a in
                text_page(BIG, "BIG.TXT", 0, 2, link_at(BIG, 2))[24 * 80 + 34:24 * 80 + 45]]
        band_text = "".join(chr(c[0]) for c in band)
        # Blinking, in the status colour, over the middle of the status band
        # (at this speed the print takes about three seconds).
        want = [self.glyphs.canonical(ord(ch), 0xA0) for ch in "Please Wait"]

        def notice():        # over 1.5 s: both phases even when frames come slowly
            return self.s.screen(self.glyphs, shots=10, spread=1.5).cells[24][34:45]
        reads = []
        for attempt in range(3):
            self.s.keys("alt+p")
            seen, end = [], time.time() + 30
            while time.time() < end:
                row = screen.merge_shots(self.glyphs, [self.s.shot()]).text(24)
                seen.append(row[34:45])
                if seen[-1] != band_text:
                    break
            self.assertNotEqual(seen[-1], band_text, "the notice never showed: %r" % seen)
            # Read while the notice is up.
            reads.append(notice())
            end = time.time() + 30
            while reads[-1] not in (want, band) and time.time() < end:
                reads.append(notice())
            # Gone again, and nothing else changed: no message box, the same page.
            self.assert_same(before, self.expect(text_page(BIG, "BIG.TXT", 0, 2, link_at(BIG, 2)),
                                                 "after printing", timeout=20), "after printing")
            if want in reads:
                break
        self.assertIn(want, reads, "the notice in %d reads over %d prints: %r" % (len(reads), attempt + 1, reads))

        self.leave_to_app(app)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
