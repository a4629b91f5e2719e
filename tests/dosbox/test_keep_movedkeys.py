"""DOSBox: keys typed ahead into a key buffer that a keyboard utility moved
are the program's.  KEYWAIT M points 40:80 and 40:82 at the 8 slots of
40:F0 and shows how many keys wait there in the screen's last cell; "abc"
waits when the hot key comes, twenty keys in the viewer (Down and Up in
turn, each seen on the screen) run the slots round past them, Esc gives
KEYWAIT's screen back, and after "." it reads a b c and the ".", in order."""
import unittest

from scenario import PROGRAMS, Scenario, doc_lines, link_at, text_page

START = doc_lines("START.TXT")


def waiting(n):
    return lambda sc: sc.text(24)[79] == str(n)


class MovedKeyBuffer(Scenario):
    def test_type_ahead_in_a_moved_buffer_reaches_the_program(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\"], programs=PROGRAMS + ("KEYWAIT.COM",))
        self.s.type_echoed("KEYWAIT M", self.glyphs)
        self.s.keys("Return")
        self.wait_for(waiting(0), "KEYWAIT waiting, its buffer empty")
        self.key("a", "b", "c")
        before = self.settled(self.wait_for(waiting(3), "three keys waiting"))
        self.popup()
        first = text_page(START, "START.TXT", 0, 2, link_at(START, 2))
        self.expect(first, "the first page over keys typed ahead")
        self.key(*["Down", "Up"] * 10)
        self.expect(first, "the first page again after twenty keys")
        self.s.keys("Escape")
        self.wait_same(before, "KEYWAIT's screen after Esc")
        self.s.keys("period")
        got = self.wait_for(lambda sc: any(t.startswith("KEYS ") for t in sc.texts()), "KEYWAIT's line")
        # (The last cell keeps KEYWAIT's count, scrolled up with the row.)
        self.assertIn("KEYS 1E61 3062 2E63 342E moved", [t[:79].rstrip() for t in got.texts()],
                      "\n".join(got.texts()))


if __name__ == "__main__":
    unittest.main()
