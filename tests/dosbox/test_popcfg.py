"""DOSBox: POPCFG.COM in real DOS.  Its settings line, refusals and exit
codes; the bytes it writes, the same as the host tool's and a rebuild's; and
a POPHELP.COM it has set to Alt+H with other colours and link marks: the
banner names Alt+H, Ctrl+Backspace reaches the program underneath, Alt+H pops
the viewer up in the new colours, and a copy with other settings installs
beside the resident one instead of being taken for it, POPCFG saying so
when it changes a program that is resident."""
import os
import subprocess
import unittest

import screen
from dosbox import Session, dos_program
from scenario import walk
from expected import CONFIGURED_START, assert_configured_page

SHIPPED = b"KEY=Ctrl+BS COLORS=1B,4A,20 MARKS=3C,3E\r\n"
START = CONFIGURED_START
OTHER = "The other page\r\n"
READY = "--ready--"
SCRTEST_STATUS = "Press keys; Esc ends"
TEXT, BOX, STATUS = 0x70, 0x1E, 0x4F
SETTINGS = "KEY=Alt+H COLORS=70,1E,4F MARKS=[]"
RESIDENT_NOTE = ("The PopHelp in memory keeps the settings it started with: these count\r\n"
                 "once Alt+T has removed it and POPHELP is started again.\r\n")


def host_popcfg():
    return os.path.join(os.path.dirname(dos_program("POPCFG.COM")), "..", "tools", "popcfg", "popcfg")


def host_file(path):
    with open(path, "rb") as f:
        return f.read()


class Batch(unittest.TestCase):
    def test_settings_line_refusals_and_bytes(self):
        shipped = host_file(dos_program("POPHELP.COM"))
        with Session() as s:
            s.put_file("POPHELP.COM", dos_program("POPHELP.COM"))
            s.put_file("COPY.COM", dos_program("POPHELP.COM"))
            s.put_file("POPCFG.COM", dos_program("POPCFG.COM"))
            s.put("START.TXT", "Index\r\n<ONE.TXT> [TWO.TXT] <TWO.TXT>\r\n<THREE.TXT 2 5>\r\n")
            runs = [
                ("POPCFG", 0, SHIPPED),
                ("POPCFG KEY=Ctrl+Space", 1,
                 b"POPCFG: KEY=Ctrl+Space: no key is named Space; POPCFG /? lists the names\r\n"),
                ("POPCFG KEY=H", 1, b"POPCFG: KEY=H: you could no longer type H without Ctrl or Alt\r\n"),
                # keys the BIOS acts on before any program sees them
                ("POPCFG KEY=Ctrl+Alt+Del", 1, b"POPCFG: KEY=Ctrl+Alt+Del: the BIOS restarts the PC on it\r\n"),
                ("POPCFG KEY=LeftShift+PrtSc", 1,
                 b"POPCFG: KEY=LeftShift+PrtSc: the BIOS prints the screen on it\r\n"),
                ("POPCFG MARKS=ab", 1,
                 b"POPCFG: MARKS=ab: no letter, digit, blank or control character can be a mark\r\n"),
                ("POPCFG KEY=Ctrl+Backspace", 0, SHIPPED),
                ("POPCFG KEY=Alt+H COLORS=1B,4A,00", 1,
                 b"POPCFG: COLORS=1B,4A,00: 00 is unreadable: text and background in one colour\r\n"),
                ("POPCFG COLOURS=1B,44,20", 1,
                 b"POPCFG: COLOURS=1B,44,20: 44 is unreadable: text and background in one colour\r\n"),
                ("POPCFG MARKS=3C,3C", 1, b"POPCFG: MARKS=3C,3C: the two marks are the same\r\n"),
                ("POPCFG NUL MONO", 1, b"POPCFG: NUL: a device, not a file\r\n"),
                ("POPCFG CON", 1, b"POPCFG: CON: a device, not a file\r\n"),
                ("POPCFG NOFILE.COM", 1, b"POPCFG: NOFILE.COM: cannot open\r\n"),
                ("POPCFG POPCFG.COM MONO", 1,
                 b"POPCFG: POPCFG.COM: not a PopHelp program (no configuration record)\r\n"),
                # START.TXT beside it keeps links that the new marks no longer see
                ("POPCFG COPY.COM key=ctrl+alt+f10 COLORS=70,0F,1E MARKS=[]", 0,
                 b"KEY=Ctrl+Alt+F10 COLORS=70,0F,1E MARKS=[]\r\n"
                 b"START.TXT: the new marks no longer see 2 of its 3 links\r\n"),
                ("POPCFG COPY.COM", 0, b"KEY=Ctrl+Alt+F10 COLORS=70,0F,1E MARKS=[]\r\n"),
                # the same listing of the key names as the host tool's
                ("POPCFG /?", 0, subprocess.run([host_popcfg(), "/?"], stdout=subprocess.PIPE).stdout),
            ]
            commands = ["%s > O%d.TXT" % (cmd, i) for i, (cmd, _, _) in enumerate(runs)]
            self.assertTrue(s.run(commands), s.log)
            for i, (cmd, code, out) in enumerate(runs):
                self.assertEqual(s.read("O%d.TXT" % i), out, cmd)
                self.assertEqual(s.exit_code(i), code, cmd)
            # Refusals left POPHELP.COM as it was; the change in COPY.COM is
            # byte for byte the rebuild with those settings.
            self.assertTrue(s.read("POPHELP.COM") == shipped)
            self.assertTrue(s.read("COPY.COM") == host_file(dos_program("CFGVAR.COM")))
            self.assertEqual(s.read("POPCFG.COM"), host_file(dos_program("POPCFG.COM")))


class Configured(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.glyphs = screen.load_glyphs()

    def setUp(self):
        self.count = 0
        # Each command once the shell has echoed the one before: 15 s on an
        # idle machine, over 120 s of DOSBox's time beside three test runs.
        s = self.s = screen.Interactive(limit=300)
        self.addCleanup(s.quit)
        for name in ("POPHELP.COM", "POPCFG.COM", "MCBWALK.COM", "SCRTEST.COM"):
            s.put_file(name, dos_program(name))
        s.put("START.TXT", START)
        s.put("OTHER.TXT", OTHER)
        s.start(["POPCFG %s > CFG.TXT" % SETTINGS, "MCBWALK > M0.TXT", "POPHELP",
                 "MCBWALK > M1.TXT", "ECHO " + READY])
        self.prompt = s.wait_text(READY, timeout=20, glyphs=self.glyphs)

    def read(self, name):
        with open(os.path.join(self.s.root, name), "rb") as f:
            return f.read().decode("latin-1")

    def command(self, line, wait=None):
        """Types a command at the cleared prompt; returns the screen once it is done."""
        self.count += 1
        mark = "--done %d--" % self.count
        # Each line once the shell has echoed it, the next at the prompt.
        self.s.enter("CLS", self.glyphs)
        self.s.type_echoed(line, self.glyphs)
        self.s.keys("Return")
        if not wait:
            self.s.type_echoed("ECHO " + mark, self.glyphs)
            self.s.keys("Return")
        try:
            return self.s.wait_text(wait or mark, timeout=15, glyphs=self.glyphs)
        except TimeoutError:
            raise AssertionError("%r:\n%s" % (line, "\n".join(self.s.screen(self.glyphs).texts())))

    def assert_banner(self, got):
        rows = [t.rstrip() for t in got.texts()]
        self.assertIn("  Start --  (Alt) H", rows, "\n".join(rows))
        self.assertNotIn("  Start --  (Ctrl) BS", rows)

    def popup(self, text, box, status):
        """Alt+H: the start page in the given colours, its [link] selected."""
        self.s.keys("alt+h")
        got = self.s.wait_text("FILE: START.TXT", timeout=10, glyphs=self.glyphs)
        assert_configured_page(self, got, text, box, status)
        return got

    def test_set_hot_key_and_colours(self):
        s = self.s
        self.assertEqual(self.read("CFG.TXT"), SETTINGS + "\r\n")
        self.assert_banner(self.prompt)
        installed = walk(self.read("M1.TXT"))
        self.assertNotEqual(walk(self.read("M0.TXT")), installed)

        # Over a program: Ctrl+Backspace is the program's, Alt+H PopHelp's.
        app = self.command("SCRTEST", wait=SCRTEST_STATUS)
        s.keys("ctrl+BackSpace")
        got = s.wait_text("#01", timeout=5, glyphs=self.glyphs)
        self.assertEqual(got.text(24).rstrip(), "KEY 0E7F #01")
        app = got
        self.popup(TEXT, BOX, STATUS)
        s.keys("Return")                     # the [link] is followed
        got = s.wait_text("FILE: OTHER.TXT", timeout=10, glyphs=self.glyphs)
        self.assertEqual(got.text(0).rstrip(), "The other page")
        self.assertEqual(got.attr(0, 0), TEXT, got.attrs(0))
        s.keys("Escape")
        back = s.wait_text("KEY 0E7F #01", timeout=10, glyphs=self.glyphs)
        self.assertEqual(back.cells, app.cells, "\n".join(back.texts()))
        s.keys("Escape")                     # SCRTEST ends
        s.wait_text("C:\\>", timeout=10, glyphs=self.glyphs)

        # The same settings again: taken for the resident copy, nothing installed.
        self.assert_banner(self.command("POPHELP"))
        self.command("MCBWALK > M2.TXT")
        self.assertEqual(walk(self.read("M2.TXT")), installed)

        # Other colours, and POPCFG says that the copy in memory keeps its
        # own: the new start is not the resident copy, so it installs beside
        # it, and its own handler, hooked last, answers Alt+H in its colours.
        self.command("POPCFG COLORS=1B,4A,20 > CFG2.TXT")
        self.assertEqual(self.read("CFG2.TXT"), "KEY=Alt+H COLORS=1B,4A,20 MARKS=[]\r\n" + RESIDENT_NOTE)
        self.assert_banner(self.command("POPHELP"))
        self.command("MCBWALK > M3.TXT")
        vectors, blocks = walk(self.read("M3.TXT"))
        first_psp = installed[0][0x09][0]
        second_psp = vectors[0x09][0]
        self.assertNotEqual(second_psp, first_psp)
        self.assertEqual(len([b for b in blocks if b[2] == first_psp]), 1, blocks)   # the program block: the environment went back
        self.assertEqual(len([b for b in blocks if b[2] == second_psp]), 1, blocks)
        self.popup(0x1B, 0x4A, 0x20)
        s.keys("Escape")


if __name__ == "__main__":
    unittest.main()
