"""FreeDOS: every drive's current directory as the user left it.  PopHelp is
started in C:\\HELP; the user then makes C:\\ current there and works on A:.
A popup enters C:\\HELP to read its documents; afterwards C:'s directory is
the user's again, after Esc, Alt+S and Alt+T alike.  A <CD A:\\DOCS> link
followed inside the viewer enters a directory of A: while C: is current:
afterwards A:'s directory is the user's again, and C:'s too."""
import unittest

from freedos import main
from fdscenario import Scenario, at_prompt, rows_after

FILES = {
    "C:\\HELP\\START.TXT": "Help on drive C:\r\n  <CD A:\\DOCS>  documents on drive A:\r\n",
    "DOCS\\START.TXT": "The documents on drive A:\r\n",
    "WORK\\README.TXT": "the user's directory on A:\r\n",
}
# PopHelp from C:\HELP; afterwards C:\ is current on C:, and A: is the current drive.
INSTALL = ["C:", "CD \\HELP", "A:\\POPHELP", "CD \\", "A:"]


class DirectoriesKept(Scenario):
    def boot(self, commands):
        self.session(commands, programs=("POPHELP.COM",), files=FILES, hard_disk=True)

    def assert_dir(self, drive, want):
        got = self.command("CD %s:" % drive)
        self.assertEqual(rows_after(got, "CD %s:" % drive)[:1], [want], "\n".join(got.texts()))

    def leave(self, key):
        self.key(key)
        self.wait_for(lambda sc: "F1=HELP" not in sc.text(24) and at_prompt(sc), "the prompt after " + key)

    def test_help_drive_directory_after_leaving(self):
        for key in ("Escape", "alt+s", "alt+t"):
            with self.subTest(key=key):
                self.boot(INSTALL)
                self.popup()
                self.m.wait_text("Help on drive C:")
                self.leave(key)
                self.assert_dir("C", "C:\\")
                self.assert_dir("A", "A:\\")
                self.doCleanups()

    def test_cd_link_to_another_drive(self):
        self.boot(INSTALL + ["CD \\WORK", "C:"])
        self.popup()
        self.m.wait_text("Help on drive C:")
        self.key("Return")                       # the page's one link
        self.m.wait_text("The documents on drive A:")
        self.leave("Escape")
        self.assert_dir("A", "A:\\WORK")
        self.assert_dir("C", "C:\\")


if __name__ == "__main__":
    main()
