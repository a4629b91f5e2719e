"""Real DOS: POPCFG.COM on FreeDOS and MS-DOS, and PopHelp from the make dist
diskette.

A POPHELP.COM that POPCFG has set to Alt+H with other colours and link marks
prints a banner naming Alt+H, lets Ctrl+Backspace through to the program
underneath, pops up on Alt+H with its pages in the new colours, and a copy
with other colours installs beside it instead of being taken for it, POPCFG
saying so when it changes a program that is resident.  The
diskette POPHELP.IMG, attached as drive B:, runs PopHelp as it comes, and
README.TXT's recipe, typed at the prompt, copies all of it to C: with DOS's
own commands."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from freedos import Machine, dos_program, exit_code_line, main
from expected import CONFIGURED_START, assert_configured_page, banner, walk
from fdscenario import Scenario

BUILD = os.environ.get("POPHELP_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
SOURCE = os.environ.get("POPHELP_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
IMAGE = os.path.join(BUILD, "dist", "POPHELP.IMG")
SETTINGS = "KEY=Alt+H COLORS=70,1E,4F MARKS=[]"
START = CONFIGURED_START
SCRTEST_STATUS = "Press keys; Esc ends"
ALT_H_BANNER = banner().replace(b"(Ctrl) BS", b"(Alt) H")


class Configured(unittest.TestCase):
    def popup(self, m, text, box, status):
        """Alt+H: the start page in these colours, its [link] selected."""
        m.keys("alt+h")
        got = m.wait_text("FILE: START.TXT")
        assert_configured_page(self, got, text, box, status)
        return got

    def test_hot_key_colours_and_marks_set_by_popcfg(self):
        m = Machine(limit=90)
        self.addCleanup(m.close)
        for name in ("POPHELP.COM", "POPCFG.COM", "MCBWALK.COM", "SCRTEST.COM"):
            m.put_file(name, dos_program(name))
        m.put("START.TXT", START)
        m.put("OTHER.TXT", "The other page\r\n")
        m.start(["POPCFG > CFG0.TXT", exit_code_line(0),
                 "POPCFG KEY=Ctrl+Alt > CFG1.TXT", exit_code_line(1),
                 "POPCFG KEY=Alt+H MARKS=[[ > CFG2.TXT", exit_code_line(2),
                 "POPCFG KEY=Ctrl+Alt+Del > CFG5.TXT", exit_code_line(5),
                 "POPCFG %s > CFG3.TXT" % SETTINGS, exit_code_line(3),
                 "MCBWALK > M0.TXT", "POPHELP > B1.TXT", "MCBWALK > M1.TXT",
                 "SCRTEST",
                 # the same settings: the resident copy, nothing installed
                 "POPHELP > B2.TXT", "MCBWALK > M2.TXT",
                 # other colours: another program, installed beside it
                 "POPCFG COLORS=1B,4A,20 > CFG4.TXT", "POPHELP > B3.TXT", "MCBWALK > M3.TXT",
                 "ECHO --ready--"])

        # Over a program: Ctrl+Backspace is the program's, Alt+H PopHelp's.
        m.wait_text(SCRTEST_STATUS, timeout=20)
        m.keys("ctrl+BackSpace")
        app = m.wait_text("KEY 0E7F #01")
        self.assertEqual(app.text(24).rstrip(), "KEY 0E7F #01")
        self.popup(m, 0x70, 0x1E, 0x4F)
        m.keys("Return")                     # the [link] is followed
        got = m.wait_text("FILE: OTHER.TXT")
        self.assertEqual(got.text(0).rstrip(), "The other page")
        self.assertEqual(got.attr(0, 0), 0x70, got.attrs(0))
        m.keys("Escape")
        back = m.wait_for(lambda sc: sc.cells == app.cells, "the program's screen put back")
        self.assertEqual(back.text(24).rstrip(), "KEY 0E7F #01")
        m.keys("Escape")                     # SCRTEST ends, the batch goes on
        m.wait_line("--ready--", timeout=20)
        # The copy installed last answers Alt+H, in its own colours.
        self.popup(m, 0x1B, 0x4A, 0x20)
        m.keys("Escape")
        m.wait_line("--ready--")
        m.quit()

        self.assertEqual(m.read("CFG0.TXT"), b"KEY=Ctrl+BS COLORS=1B,4A,20 MARKS=3C,3E\r\n")
        self.assertEqual(m.exit_code(0), 0)
        self.assertEqual(m.read("CFG1.TXT"), b"KEY=Ctrl+Alt COLORS=1B,4A,20 MARKS=3C,3E\r\n")
        self.assertEqual(m.exit_code(1), 0)
        self.assertEqual(m.read("CFG2.TXT"), b"POPCFG: MARKS=[[: the two marks are the same\r\n")
        self.assertEqual(m.exit_code(2), 1)
        self.assertEqual(m.read("CFG5.TXT"), b"POPCFG: KEY=Ctrl+Alt+Del: the BIOS restarts the PC on it\r\n")
        self.assertEqual(m.exit_code(5), 1)
        self.assertEqual(m.read("CFG3.TXT"), (SETTINGS + "\r\n").encode())
        self.assertEqual(m.exit_code(3), 0)
        # Changed while a copy is resident: POPCFG says when it counts.
        self.assertEqual(m.read("CFG4.TXT"), b"KEY=Alt+H COLORS=1B,4A,20 MARKS=[]\r\n"
                         b"The PopHelp in memory keeps the settings it started with: these count\r\n"
                         b"once Alt+T has removed it and POPHELP is started again.\r\n")
        for name in ("B1.TXT", "B2.TXT", "B3.TXT"):
            self.assertEqual(m.read(name), ALT_H_BANNER, name)

        before = walk(m.read("M0.TXT").decode("latin-1"))
        first = walk(m.read("M1.TXT").decode("latin-1"))
        self.assertNotEqual(first, before)
        self.assertEqual(walk(m.read("M2.TXT").decode("latin-1")), first)
        vectors, blocks = walk(m.read("M3.TXT").decode("latin-1"))
        first_psp, second_psp = first[0][0x09][0], vectors[0x09][0]
        self.assertNotEqual(second_psp, first_psp)
        self.assertEqual(len([b for b in blocks if b[2] == first_psp]), 1, blocks)   # the program block: the environment went back
        self.assertEqual(len([b for b in blocks if b[2] == second_psp]), 1, blocks)


class Diskette(unittest.TestCase):
    def test_pophelp_runs_from_the_diskette_in_b(self):
        m = Machine(drive_b=os.path.join(BUILD, "dist", "POPHELP.IMG"), limit=90)
        self.addCleanup(m.close)
        m.start(["B:", "POPHELP > A:\\BANNER.TXT", exit_code_line(0),
                 "POPCFG > A:\\CFG.TXT", exit_code_line(1), "ECHO --ready--"])
        prompt = m.wait_line("--ready--", timeout=30)
        m.keys("ctrl+BackSpace")
        got = m.wait_text("FILE: START.TXT")
        self.assertEqual(got.text(1).strip(), "Welcome to PopHelp")
        self.assertEqual(got.attr(1, 40), 0x1B, got.attrs(1))
        # F1 reads HELP.TXT from the diskette while popped up.
        m.keys("F1")
        got = m.wait_text("FILE: HELP.TXT", timeout=15)
        m.keys("Escape")
        back = m.wait_for(lambda sc: sc.cells == prompt.cells, "the prompt screen put back")
        self.assertEqual(back.cursor, prompt.cursor)
        m.quit()
        self.assertEqual(m.read("BANNER.TXT"), banner())
        self.assertEqual(m.read("CFG.TXT"), b"KEY=Ctrl+BS COLORS=1B,4A,20 MARKS=3C,3E\r\n")
        # (The exit codes went to the current drive, B:.)
        self.assertEqual([m.read("B:\\RC%d.TXT" % i).strip() for i in (0, 1)], [b"0", b"0"])



def readme_recipe():
    """README.TXT's commands for the hard disk, as typed after its prompts."""
    with open(os.path.join(SOURCE, "dist", "README.TXT")) as f:
        text = f.read()
    found = re.search(r"^ *C:\\> MD .*?C:\\POPHELP> POPHELP$", text, re.M | re.S)
    return [re.sub(r"^ *C:\\[A-Z]*> ", "", line) for line in found.group(0).split("\n")]


def diskette_files():
    """{DOS path: bytes} of every file on the diskette."""
    top = tempfile.mkdtemp(prefix="pophelp-img-")
    try:
        subprocess.run(["mcopy", "-s", "-n", "-i", IMAGE, "::/*", top + "/"], check=True,
                       stdout=subprocess.DEVNULL, env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
        files = {}
        for d, _, names in os.walk(top):
            for n in names:
                with open(os.path.join(d, n), "rb") as f:
                    files[os.path.relpath(os.path.join(d, n), top).replace(os.sep, "\\")] = f.read()
        return files
    finally:
        shutil.rmtree(top, ignore_errors=True)


class Install(Scenario):
    def test_readme_recipe_copies_the_diskette_to_the_hard_disk(self):
        recipe = readme_recipe()
        self.assertEqual(recipe[-1], "POPHELP")
        # The diskette is B: here; the recipe's A: is that drive.
        self.session([], programs=(), drive_b=IMAGE, hard_disk=True, limit=240)
        self.command("C:")
        for line in recipe:
            self.command(line.replace("A:", "B:"), timeout=60)
        sc = self.screen()
        for bad in ("Bad command", "not found", "Invalid"):
            self.assertFalse(any(bad in t for t in sc.texts()), "\n".join(sc.texts()))
        self.key("ctrl+BackSpace")
        got = self.wait_for(lambda sc: "FILE: START.TXT" in sc.text(24), "PopHelp from C:\\POPHELP")
        self.assertEqual(got.text(1).strip(), "Welcome to PopHelp")
        self.key("Escape")
        self.wait_for(lambda sc: "FILE:" not in sc.text(24), "the prompt back")
        self.m.quit()
        want = diskette_files()
        self.assertIn("STARTER\\HELP.TXT", want)
        for name, data in want.items():
            self.assertTrue(self.m.read("C:\\POPHELP\\" + name) == data, name + " not copied as it is")


if __name__ == "__main__":
    main()
