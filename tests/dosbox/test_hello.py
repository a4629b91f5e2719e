"""DOSBox: our start-up code runs a program, prints through DOS and exits with its code."""
import sys
import unittest

from dosbox import Session, dos_program


class Hello(unittest.TestCase):
    def test_prints_and_exits_with_its_code_twice(self):
        with Session() as s:
            s.put_file("HELLO.COM", dos_program("HELLO.COM"))
            self.assertTrue(s.run(["HELLO > OUT1.TXT", "HELLO > OUT2.TXT"]), s.log)
            want = b"Hello from the start-up code\r\ndata ok\r\n"
            # The second run must find the bss cleared again.
            self.assertEqual(s.read("OUT1.TXT"), want)
            self.assertEqual(s.read("OUT2.TXT"), want)
            self.assertEqual(s.exit_code(0), 3)
            self.assertEqual(s.exit_code(1), 3)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
