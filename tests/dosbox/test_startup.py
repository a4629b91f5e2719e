"""DOSBox: POPHELP.COM's console output and exit code at start, byte for byte.

Each case runs in its own DOSBox session, since a good start stays resident."""
import os
import sys
import unittest

from dosbox import Session, dos_program

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from expected import START_TEXT, banner  # noqa: E402

BANNER = banner()


class Startup(unittest.TestCase):
    def session(self, files, commands):
        s = Session()
        self.addCleanup(s.__exit__)
        s.put_file("POPHELP.COM", dos_program("POPHELP.COM"))
        s.put_file("HELLO.COM", dos_program("HELLO.COM"))
        for name, data in files.items():
            s.put(name, data)
        self.assertTrue(s.run(commands), s.log)
        return s

    def test_start_document_in_the_directory(self):
        # HELLO afterwards: DOS still runs programs with PopHelp resident.
        s = self.session({"START.TXT": START_TEXT}, ["POPHELP > OUT.TXT", "HELLO > HELLO.TXT"])
        self.assertEqual(s.read("OUT.TXT"), BANNER)
        self.assertEqual(s.exit_code(0), 0)
        self.assertEqual(s.read("HELLO.TXT"), b"Hello from the start-up code\r\ndata ok\r\n")
        self.assertEqual(s.exit_code(1), 3)

    def test_no_start_document_anywhere(self):
        s = self.session({"OTHER.TXT": START_TEXT}, ["POPHELP > OUT.TXT"])
        self.assertEqual(s.read("OUT.TXT"), b"START.TXT: FILE NOT FOUND\r\n")
        self.assertEqual(s.exit_code(0), 1)

    def test_start_document_only_in_its_subdirectory(self):
        s = self.session({"STA/START.TXT": START_TEXT}, ["POPHELP > OUT.TXT"])
        self.assertEqual(s.read("OUT.TXT"), BANNER)
        self.assertEqual(s.exit_code(0), 0)

    def test_second_start_prints_only_the_banner(self):
        s = self.session({"START.TXT": START_TEXT}, ["POPHELP > OUT1.TXT", "POPHELP > OUT2.TXT"])
        self.assertEqual(s.read("OUT1.TXT"), BANNER)
        self.assertEqual(s.read("OUT2.TXT"), BANNER)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
