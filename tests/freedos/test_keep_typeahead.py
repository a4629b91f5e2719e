"""FreeDOS: keys typed ahead are the program's.  KEYWAIT is busy while keys
pile up in the BIOS's keyboard buffer; the hot key comes before it has read
them.  After Esc it reads exactly those keys, in order, and none of the keys
typed inside the viewer; an Esc among them does not close the viewer, which
stays until an Esc of its own.  KEYWAIT reads nothing until the newest key
in the buffer is ".", typed last, so no step depends on time.

KEYWAIT M moves the buffer first, as keyboard utilities do (40:80 and 40:82
name the 8 slots at 40:F0): twenty keys in the viewer run its slots round
past the keys waiting, which still reach the program."""
import unittest

from freedos import main
from expected import READY, start_page
from fdscenario import Scenario, keys_buffered


# (keys typed ahead, what KEYWAIT reads: scan code and character of each)
CASES = [
    (["a", "b", "c"], "1E61 3062 2E63"),
    (["Escape", "a", "b", "c"], "011B 1E61 3062 2E63"),
]
DOT = "342E"


class TypeAhead(Scenario):
    def test_keys_typed_ahead_reach_the_program_after_the_viewer(self):
        for ahead, read in CASES:
            with self.subTest(ahead=ahead):
                self.session(["CD HELP", "\\POPHELP", "CD \\", "KEYWAIT"],
                             programs=("POPHELP.COM", "KEYWAIT.COM"), wait="waiting")
                self.m.keys(*ahead)
                self.wait_bda(lambda bda: keys_buffered(bda) == len(ahead), "%d keys waiting" % len(ahead))
                before = self.screen()
                self.popup()
                self.expect(start_page(2), "the first page over keys typed ahead")
                self.key("Down")                 # the viewer's own key
                self.expect(start_page(3), "Down in the viewer")
                self.key("Escape")
                self.expect_same(before, "the program's screen after Esc")
                self.key(".")
                want = "KEYS %s %s" % (read, DOT)
                got = self.wait_for(lambda sc: READY in [t.rstrip() for t in sc.texts()], "KEYWAIT's end", 15)
                self.assertIn(want, [t.rstrip() for t in got.texts()], "\n".join(got.texts()))
                self.m.quit()
                self.assertEqual(self.m.read("KEYS.TXT"), (want + "\r\n").encode())
                self.doCleanups()

    def test_keys_typed_ahead_in_a_moved_buffer_reach_the_program(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\", "KEYWAIT M"],
                     programs=("POPHELP.COM", "KEYWAIT.COM"), wait="waiting")
        bda = self.m.bda()
        start, end = (int.from_bytes(bda[o:o + 2], "little") for o in (0x80, 0x82))
        self.assertEqual((start, end), (0xF0, 0x100), "KEYWAIT's buffer of 8 slots")

        def tail_at(slot):
            def test(bda):
                head, tail = (int.from_bytes(bda[o:o + 2], "little") for o in (0x1A, 0x1C))
                return tail == start + 2 * slot and head == tail
            return test
        self.m.keys("a", "b", "c")
        self.wait_bda(lambda bda: keys_buffered(bda) == 3, "3 keys waiting")
        before = self.screen()
        self.popup()
        self.expect(start_page(2), "the first page over keys typed ahead")
        # Twenty keys, four at a time, each lot read by the viewer before the
        # next (four keys never come back to a slot): round the slots and
        # over those of the keys waiting, more than once.
        for lot in range(1, 6):
            self.key(*["Down"] * 4)
            self.wait_bda(tail_at((3 + 4 * lot) % 8), "%d keys through the viewer" % (4 * lot))
        self.key("Escape")
        self.expect_same(before, "the program's screen after Esc")
        self.key(".")
        want = "KEYS 1E61 3062 2E63 %s moved" % DOT
        got = self.wait_for(lambda sc: READY in [t.rstrip() for t in sc.texts()], "KEYWAIT's end", 15)
        # (The last cell holds KEYWAIT's count of keys waiting.)
        self.assertIn(want, [t[:79].rstrip() for t in got.texts()], "\n".join(got.texts()))
        self.m.quit()
        self.assertEqual(self.m.read("KEYS.TXT"), (want + "\r\n").encode())


if __name__ == "__main__":
    main()
