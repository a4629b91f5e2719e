"""Real-DOS scenario: MS-DOS 4.00's own programs beside PopHelp (from
../shared/msdos/bin beside the MS-DOS image; FreeDOS runs them with
VERSION=4.00 in its CONFIG.SYS).  PRINT printing a file in the background,
loaded before PopHelp and after it: popups while it prints, the printing
going on while the viewer waits, and the printout byte for byte the file
and PRINT's form feed.  EDLIN: the hot key in the middle of a line typed at
its edit prompt, Esc gives back its screen exactly and EDLIN takes the rest
of the line as if nothing had happened.  MEM /PROGRAM: PopHelp's program
block at the build's resident figure, and gone after Alt+T."""
import os
import re
import unittest

from freedos import DOS, MSDOS, dos_program, image_path, main
from expected import reported_paras, start_page
from fdscenario import PROGRAMS, Scenario

MSDOS_BIN = os.path.join(os.path.dirname(image_path(MSDOS)), "bin")
# MS-DOS 4.00's programs ask the DOS's version; FreeDOS answers 4.00 with this.
CONFIG = {"VERSION": "4.00"} if DOS.kind == "freedos" else None

# About 13 KB: PRINT sends some 1.1 KB a second here, so the popups below
# come while it prints.  Numbered lines: a lost or doubled byte shows.
PRINTED = b"".join(b"Line %04d of the background printout, every byte of it counted\r\n" % i
                   for i in range(200))
FORM_FEED = b"\x0c"                     # PRINT ends every file it prints with one


def tool(name):
    path = os.path.join(MSDOS_BIN, name)
    if not os.path.isfile(path):
        raise unittest.SkipTest("%s not found: MS-DOS 4.00's programs are looked for in %s"
                                % (name, MSDOS_BIN))
    return path


class DosPrograms(Scenario):
    def dos_session(self, commands, tools, files=None, **machine):
        files = dict(files or {})
        for name in tools:
            with open(tool(name), "rb") as f:
                files[name] = f.read()
        return self.session(commands, PROGRAMS, files=files, config=CONFIG, **machine)

    # ------------------------------------------------------------ PRINT
    def popups_while_printing(self, commands):
        self.dos_session(commands, ["PRINT.COM"], {"LIST.TXT": PRINTED}, printer=True, limit=150)
        self.command("CLS")
        self.type_line("PRINT LIST.TXT")
        self.key("Return")
        self.wait_for(lambda sc: "LIST.TXT is currently being printed" in "".join(sc.texts()),
                      "PRINT's message", 20)
        self.wait_for(lambda sc: len(self.m.printed()) > 0, "the printing started", 20, settled=False)
        prompt = self.wait_for(lambda sc: "A:\\>" in sc.text(sc.cursor[0]), "the prompt after PRINT")
        for n in range(3):
            self.popup()
            self.expect(start_page(), "the viewer (popup %d)" % (n + 1))
            # The viewer waits for keys through DOS's idle call: the spooler
            # goes on printing meanwhile.
            got = len(self.m.printed())
            self.assertLess(got, len(PRINTED), "the printout ended before popup %d" % (n + 1))
            self.wait_for(lambda sc: len(self.m.printed()) > got + 200,
                          "printing while the viewer waits", 20, settled=False)
            self.key("Escape")
            self.expect_same(prompt, "the prompt after popup %d" % (n + 1))
        self.wait_for(lambda sc: len(self.m.printed()) >= len(PRINTED) + 1, "the whole printout", 60,
                      settled=False)
        self.command("ECHO printed")
        self.assertEqual(self.m.printed(), PRINTED + FORM_FEED)

    def test_print_loaded_before_popups_leave_the_printout_exact(self):
        self.popups_while_printing(["PRINT /D:LPT1", "CD HELP", "\\POPHELP", "CD \\"])

    def test_print_loaded_after_popups_leave_the_printout_exact(self):
        self.popups_while_printing(["CD HELP", "\\POPHELP", "CD \\", "PRINT /D:LPT1"])

    # ------------------------------------------------------------ EDLIN
    def test_edlin_line_interrupted_by_the_viewer(self):
        self.dos_session(["CD HELP", "\\POPHELP", "CD \\", "CLS"], ["EDLIN.COM"],
                         {"NOTE.TXT": b"first line\r\nsecond line\r\n"})
        self.m.type("EDLIN NOTE.TXT\r")
        self.wait_for(lambda sc: sc.text(sc.cursor[0]).strip() == "*", "EDLIN's prompt", 20)
        self.m.type("1\r")
        self.wait_for(lambda sc: sc.text(sc.cursor[0]).strip() == "1:*" and
                      "1:*first line" in "".join(sc.texts()), "EDLIN editing line 1")
        self.m.type("new ")
        edlin = self.wait_for(lambda sc: sc.text(sc.cursor[0]).rstrip().endswith("1:*new")
                              and sc.cursor[1] == sc.text(sc.cursor[0]).index("new") + 4,
                              "the start of the new line")
        self.popup()
        self.expect(start_page(), "the viewer over EDLIN")
        self.key("Down")
        self.key("Escape")
        self.expect_same(edlin, "EDLIN's screen after Esc")
        self.m.type("text\r")
        self.wait_for(lambda sc: sc.text(sc.cursor[0]).strip() == "*", "EDLIN's prompt again")
        self.m.type("E\r")
        self.wait_for(lambda sc: sc.text(sc.cursor[0]).startswith("A:\\>"), "the prompt after EDLIN", 20)
        self.m.quit()
        self.assertEqual(self.m.read("NOTE.TXT"), b"new text\r\nsecond line\r\n\x1a")
        self.assertEqual(self.m.read("NOTE.BAK"), b"first line\r\nsecond line\r\n")

    # ------------------------------------------------------------ MEM
    def test_mem_program_lists_the_resident_block_until_alt_t(self):
        self.dos_session(["CD HELP", "\\POPHELP", "CD \\", "MEM /PROGRAM > MEM1.TXT", "CLS"], ["MEM.EXE"])
        prompt = self.screen()
        self.popup()
        self.expect(start_page(), "the viewer")
        self.key("alt+t")
        self.expect_same(prompt, "the prompt after Alt+T")
        self.command("MEM /PROGRAM > MEM2.TXT")
        self.m.quit()
        before, after = (self.m.read(n).decode("latin-1").replace("\r\n", "\n") for n in ("MEM1.TXT", "MEM2.TXT"))
        # "  00FDE0      POPHELP      00DFC0     Program": address and size in hex.
        blocks = re.findall(r"^ *[0-9A-F]{6} +POPHELP +([0-9A-F]{6}) +(\S.*?) *$", before, re.M)
        paras = reported_paras(dos_program("sizes.txt"))
        self.assertEqual(blocks, [("%06X" % (paras * 16), "Program")], before)
        self.assertNotIn("POPHELP", after)
        self.assertIn("MEM", after)


if __name__ == "__main__":
    main()
