"""Real DOS: POPHELP started by a parent that holds many open files
(FULLHAND.COM opens COUNT.DAT until DOS refuses, then runs POPHELP, which
inherits every handle but the one EXEC itself needed).  With room in
DOS's file table (FILES=40) the parent fills its 20 handles: PopHelp closes
the inherited ones it does not need, installs (the banner, exit type 3) and
pops up.  Where START.TXT cannot be opened for another reason than its
absence (a directory of that name), PopHelp says which."""
import unittest

from freedos import exit_code_line, main
from expected import banner, start_page
from fdscenario import Scenario

PROGRAMS = ("POPHELP.COM", "FULLHAND.COM")
FILES = {"HELP\\COUNT.DAT": "counted\r\n"}
START = ["CD HELP", "\\FULLHAND \\POPHELP.COM", "CD \\"]


class StartedWithManyHandles(Scenario):
    def rows(self):
        return [t.rstrip() for t in self.screen().texts()]

    def test_installs_with_every_handle_taken(self):
        self.session(START, programs=PROGRAMS, files=FILES, config={"FILES": "40"})
        rows = self.rows()
        self.assertIn("opened 25, then error 0004", rows, "the parent's handle table full")
        self.assertIn("ended: type 3, code 0", rows, "PopHelp stayed resident:\n" + "\n".join(rows))
        lines = banner().decode("latin-1").split("\r\n")
        at = rows.index(lines[0])
        self.assertEqual(rows[at:at + 4], lines + ["ended: type 3, code 0"], "\n".join(rows))
        self.popup()
        self.expect(start_page(2), "the first page")
        self.key("Escape")
        self.wait_for(lambda sc: "F1=HELP" not in sc.text(24), "the viewer gone")

    def test_a_refused_open_is_named_as_such(self):
        # START.TXT is a directory there: DOS refuses to open it.
        self.session(["CD NODOC", "\\POPHELP", exit_code_line(0), "CD \\"], programs=PROGRAMS,
                     files={"NODOC\\START.TXT\\X": "x"})
        rows = self.rows()
        self.assertIn("START.TXT: ACCESS DENIED", rows, "\n".join(rows))
        self.m.quit()
        self.assertEqual(self.m.exit_code(0), 1)


if __name__ == "__main__":
    main()
