"""DOSBox: the test application on its own, without PopHelp.

It must find its own state intact when nothing disturbs it, through both
kinds of key wait (keys it puts into the BIOS buffer itself, since headless
DOSBox has no keyboard), must report every item when everything is
disturbed, and must hand DOS back the directory it was started in."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "dosbox"))
from dosbox import Session, dos_program  # noqa: E402

EVERY_ITEM = (b"screen from row 05h\r\ncursor position\r\ncursor shape\r\ndrive\r\ndirectory\r\n"
              b"DTA\r\nPSP\r\nbreak checking\r\nINT 24h\r\nINT 23h\r\nINT 1Bh\r\n")


class TestApp(unittest.TestCase):
    def run_app(self, args):
        s = Session()
        self.addCleanup(s.__exit__)
        s.put_file("TESTAPP.COM", dos_program("TESTAPP.COM"))
        self.assertTrue(s.run(["TESTAPP " + args]), s.log)
        # RC0.TXT lands in the current directory: found in C:\ only if the
        # application put the start directory back.
        return s, (s.exit_code(0), s.read("VERDICT.TXT"), s.read("KEYS.TXT"), s.read("SCREEN.DAT"))

    def test_undisturbed_without_waits(self):
        s, (rc, verdict, keys, _) = self.run_app("-")
        self.assertEqual(verdict, b"OK\r\n")
        self.assertEqual(keys, b"")
        self.assertEqual(rc, 0)
        self.assertIsNotNone(s.find("WORK"), "C:\\WORK was not made")

    def test_both_waits_get_their_keys(self):
        _, (rc, verdict, keys, _) = self.run_app("KD KB")
        self.assertEqual(verdict, b"OK\r\n")
        self.assertEqual(keys, b"D 78\r\nB 2D78\r\n")
        self.assertEqual(rc, 0)

    def test_link_is_on_the_screen(self):
        _, (rc, verdict, _, screen) = self.run_app("L W")
        self.assertEqual(verdict, b"OK\r\n")
        self.assertEqual(rc, 0)
        row = screen[10 * 160:11 * 160]
        self.assertEqual(row[60:80:2], b"<HELP.TXT>")
        self.assertEqual(set(row[61:80:2]), {0x4F})
        # Nowhere else a mark: the pattern itself holds no link.
        rest = screen[:10 * 160 + 60:2] + screen[10 * 160 + 80::2]
        self.assertNotIn(b"<", rest)
        self.assertNotIn(b">", rest)
        self.assertEqual(screen[0:6:2], b"012")

    def test_full_handle_table_is_its_own_and_closes(self):
        # The shell leaves five handles open; fifteen more fill the table.
        s, (rc, verdict, keys, _) = self.run_app("F KD")
        self.assertEqual(verdict, b"OK\r\n")
        self.assertEqual(keys, b"F 0F\r\nD 78\r\n")
        self.assertEqual(rc, 0)
        self.assertIsNone(s.find("WORK/HANDLES.DAT"), "the opened file was left behind")

    def test_a_handle_closed_behind_its_back_is_reported(self):
        _, (rc, verdict, _, _) = self.run_app("F X")
        self.assertEqual(verdict, EVERY_ITEM + b"file handles\r\nclosing files\r\n")
        self.assertEqual(rc, 1)

    def test_every_disturbance_is_reported(self):
        _, (rc, verdict, _, _) = self.run_app("X")
        self.assertEqual(verdict, EVERY_ITEM)
        self.assertEqual(rc, 1)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
