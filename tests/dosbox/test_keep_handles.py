"""DOSBox: POPHELP > OUT.TXT leaves the banner in OUT.TXT for the commands
that follow.  A resident PopHelp that kept its redirected output handle open
left DOSBox's file unwritten: TYPE OUT.TXT in the same session showed
nothing (and the file only got its bytes when DOSBox ended)."""
import os
import sys
import unittest

from dosbox import Session, dos_program

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from expected import START_TEXT, banner  # noqa: E402


class RedirectedBanner(unittest.TestCase):
    def test_banner_readable_after_the_start(self):
        s = Session()
        self.addCleanup(s.__exit__)
        s.put_file("POPHELP.COM", dos_program("POPHELP.COM"))
        s.put("START.TXT", START_TEXT)
        # Read back within the session, by a command of its own and a copy.
        self.assertTrue(s.run(["POPHELP > OUT.TXT", "TYPE OUT.TXT > TYPED.TXT", "COPY OUT.TXT COPIED.TXT"]),
                        s.log)
        self.assertEqual(s.exit_code(0), 0)
        self.assertEqual(s.read("TYPED.TXT"), banner())
        self.assertEqual(s.read("COPIED.TXT"), banner())
        self.assertEqual(s.read("OUT.TXT"), banner())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
