"""FreeDOS: POPHELP > OUT.TXT takes no entry of DOS's system file table for
good.  The resident program inherits the shell's handles, the redirected
output among them; one it never closed kept OUT.TXT's entry taken for as
long as it stays resident.  With a small FILES= the table, not the
program's own 20 handles, limits how many files OPENCNT can open at once:
it opens as many after the start as before.  OUT.TXT holds the banner."""
import re
import unittest

from freedos import main
from expected import READY, banner
from fdscenario import Scenario

COUNT = re.compile(r"opened (\d\d), then error (....)$")
OWN_HANDLES = 20 - 5                     # a program's handle table, less the five it inherits


class HandlesGiveBack(Scenario):
    def test_system_file_table_after_a_redirected_start(self):
        self.session(["OPENCNT", "CD HELP", "\\POPHELP > \\OUT.TXT", "CD \\", "OPENCNT"],
                     programs=("POPHELP.COM", "OPENCNT.COM"), files={"COUNT.DAT": "counted\r\n"},
                     config={"FILES": "8"})
        got = self.screen()
        counts = [found.groups() for found in (COUNT.search(t.rstrip()) for t in got.texts()) if found]
        self.assertEqual(len(counts), 2, "\n".join(got.texts()))
        (before, error), (after, _) = counts
        self.assertEqual(error, "0004", "too many open files")
        self.assertLess(int(before), OWN_HANDLES, "FILES= is the limit, not the handle table")
        self.assertEqual(after, before, "files OPENCNT can open after POPHELP > OUT.TXT")
        self.m.quit()
        self.assertEqual(self.m.read("OUT.TXT"), banner())


if __name__ == "__main__":
    main()
