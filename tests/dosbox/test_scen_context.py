"""DOSBox scenario: context help.  The test application writes a link onto
its screen; the popup opens on that screen as the document NONAME with the
link selected, Enter follows it, Left comes back to NONAME, Esc puts the
application back; the same with every file handle of the application in
use, which only a popup on PopHelp's own PSP can get past.  Also takes the README's picture: the popup with the
shipped help set over the test application, saved as screenshot.png in the
build directory (POPHELP_SCREENSHOT names another place)."""
import os
import sys
import unittest

from scenario import (HERE, Scenario, capture_page, doc_lines, link_at, text_page)
import screen

HELP = doc_lines("HELP.TXT")
SHIPPED = os.path.join(HERE, "..", "..", "helpset")


def noname():
    return text_page(capture_page(), "NONAME", 0, 10, (30, 39))


class ContextHelp(Scenario):
    def test_link_on_the_application_screen(self):
        self.session(["CD HELP", "..\\POPHELP", "CD \\"], limit=120)
        app = self.start_app("L D B")
        self.popup()
        got = self.expect(noname(), "NONAME with the application's link selected")
        self.assertEqual(got.text(24)[7:34], "Screen 1 of 1  FILE: NONAME")
        self.key("Return")
        self.expect(text_page(HELP, "HELP.TXT", 0, 2, link_at(HELP, 2)), "the link followed")
        self.key("Left")
        self.expect(noname(), "Left back to NONAME")
        self.leave_to_app(app)

    def test_link_opens_a_document_while_the_application_holds_every_handle(self):
        # With its handle table full the application itself can open
        # nothing: the document opens only if the popup made PopHelp's own
        # PSP current.  Afterwards the handles are still the application's
        # and each one closes.
        self.session(["CD HELP", "..\\POPHELP", "CD \\"], limit=120)
        app = self.start_app("F L D B")
        self.popup()
        self.expect(noname(), "NONAME with the application's link selected")
        self.key("Return")
        self.expect(text_page(HELP, "HELP.TXT", 0, 2, link_at(HELP, 2)), "the link followed")
        self.leave_to_app(app, keys=b"F 0F\r\nD 78\r\nB 1579\r\n")

    def test_screenshot_of_the_shipped_help_set(self):
        s = screen.Interactive(limit=120)
        self.addCleanup(s.quit)
        self.s = s
        for top, _, files in os.walk(SHIPPED):
            for f in files:
                rel = os.path.relpath(os.path.join(top, f), SHIPPED)
                s.put_file("HELP/" + rel, os.path.join(top, f))
        for name in ("POPHELP.COM", "TESTAPP.COM"):
            s.put_file(name, screen.dos_program(name))
        s.start(["CD HELP", "..\\POPHELP", "CD \\", "TESTAPP D B"])
        self.wait_for(lambda sc: sc.text(0).startswith("0123456789abc"), "the test application")
        got = self.popup()
        with open(os.path.join(SHIPPED, "START.TXT"), "rb") as f:
            first = f.read().decode("latin-1").splitlines()[0]
        self.assertEqual(got.text(0).rstrip(), first.rstrip())
        self.assertIn("FILE: START.TXT", got.text(24))
        path = os.environ.get("POPHELP_SCREENSHOT") or os.path.join(screen.BUILD, "screenshot.png")
        s.png(path)
        with open(path, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        self.key("Escape")
        verdict, _ = self.app_verdict(["x", "y"])
        self.assertEqual(verdict, b"OK\r\n")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
