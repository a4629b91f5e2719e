"""Real DOS with FILES=8 (MS-DOS 4.00's default without a CONFIG.SYS): a
program that keeps five files open (OPENCNT W) leaves DOS's file table
full for everyone.  A document the viewer then tries to open is there; the message
box says why it cannot be opened ("too many open files"), not that it is
missing.  Once the program has closed its files the same link opens."""
import unittest

from freedos import main
from expected import message_box, start_page
from fdscenario import Scenario


class OpenErrors(Scenario):
    def test_a_full_file_table_is_named_as_such(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\", "OPENCNT W"],
                     programs=("POPHELP.COM", "OPENCNT.COM"), files={"COUNT.DAT": "x"},
                     config={"FILES": "8"}, wait="opened")
        # (the banner ends without a line end: OPENCNT's line follows it)
        got = self.wait_for(lambda sc: any("opened" in t for t in sc.texts()), "OPENCNT's files open")
        line = [t.rstrip() for t in got.texts() if "opened" in t][0]
        self.assertTrue(line.endswith(", then error 0004"), line)
        self.popup()
        self.expect(start_page(2), "the first page")
        self.key("Return")                  # GUIDE.TXT, which is there
        self.expect(message_box(start_page(2), "GUIDE.TXT: too many open files -- HIT ANY KEY TO CONTINUE"),
                    "the message box")
        self.key("space")
        self.expect(start_page(2), "the box gone, the view kept")
        self.key("Escape")
        self.key("x")                       # OPENCNT closes its files and ends
        self.command("REM files closed")
        self.popup()
        self.expect(start_page(2), "the first page again")
        self.key("Return")
        self.wait_status("FILE: GUIDE.TXT")
        self.key("Escape")


if __name__ == "__main__":
    main()
