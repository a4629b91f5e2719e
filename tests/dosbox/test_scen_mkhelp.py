"""DOSBox scenario: a help set made by mkhelp from the fixture project
(tests/mkhelp/project) at test time, popped up over the test application.
START.TXT's first page with its first link selected; links to headings open
the page holding the heading with its line highlighted, mid-page in another
document (INSTALL.TXT, row 7) and on page 2 of the second part of a split
one (GUIDE#2.TXT); Left comes back to the line of each link; Esc gives the application
its screen back exactly, and its verdict is clean.  Skipped (exit code 77)
when mkhelp was not built for want of libcmark-gfm."""
import os
import subprocess
import sys
import tempfile
import unittest

from scenario import Scenario, doc_lines, link_at, text_page
from expected import SOURCE
from skipped import skip

BUILD = os.environ.get("POPHELP_BUILD", os.path.join(SOURCE, "build"))
MKHELP = os.path.join(BUILD, "tools", "mkhelp", "mkhelp")
PROJECT = os.path.join(SOURCE, "tests", "mkhelp", "project")


class MkhelpSet(Scenario):
    def setUp(self):
        work = tempfile.TemporaryDirectory(prefix="pophelp-mkhelp-")
        self.addCleanup(work.cleanup)
        self.help = os.path.join(work.name, "help")
        # The command line of tests/mkhelp/run.sh's first case.
        subprocess.run([MKHELP, "-o", self.help, "README.md", "docs/install.md", "docs/guide.md"],
                       cwd=PROJECT, check=True, stderr=subprocess.DEVNULL)

    def test_links_to_headings_over_the_application(self):
        start, install, guide2 = (doc_lines(n, self.help) for n in ("START.TXT", "INSTALL.TXT", "GUIDE#2.TXT"))

        def start_page(cur, nth=0):
            return text_page(start, "START.TXT", 0, cur, link_at(start, cur, nth))

        self.session(["CD HELP", "..\\POPHELP", "CD \\"], limit=200, help_set=self.help)
        app = self.start_app("D B")
        self.popup()
        got = self.expect(start_page(5), "START.TXT's first page, its first link selected")
        self.assertEqual(got.text(24)[7:37], "Screen 1 of 3  FILE: START.TXT")
        self.assertIn("<INSTALL.TXT 1 7>", got.text(5))

        # A heading mid-page in another document: its line highlighted, row 7.
        self.key("Return")
        got = self.expect(text_page(install, "INSTALL.TXT", 0, 6, (-1, -1)), "INSTALL.TXT 1 7")
        self.assertEqual(got.text(6).rstrip(), "  Requirements")
        self.assertEqual(got.text(24)[7:39], "Screen 1 of 1  FILE: INSTALL.TXT")
        self.key("Left")
        self.expect(start_page(5), "back on the link to INSTALL.TXT")

        # Past the user guide's link to its macros: page 2 of GUIDE#2.TXT,
        # the heading on row 1, its underline plain under it.
        self.key("Down", "Down")
        self.expect(start_page(6, 1), "the link to GUIDE#2.TXT 2 1 selected")
        self.key("Return")
        got = self.expect(text_page(guide2, "GUIDE#2.TXT", 24, 24, (-1, -1)), "GUIDE#2.TXT 2 1")
        self.assertEqual(got.text(0).rstrip(), "  Keyboard macros")
        self.assertEqual(got.text(24)[7:39], "Screen 2 of 2  FILE: GUIDE#2.TXT")
        # Going back selects the first link of the recorded line: the guide's.
        self.key("Left")
        self.expect(start_page(6), "back on the line of the link to GUIDE#2.TXT")

        self.leave_to_app(app)


if __name__ == "__main__":
    if not os.access(MKHELP, os.X_OK):
        skip("mkhelp is not built: install libcmark-gfm-dev and libcmark-gfm-extensions-dev "
             "(tools/install-deps.sh): skipped")
    unittest.main(argv=sys.argv[:1])
