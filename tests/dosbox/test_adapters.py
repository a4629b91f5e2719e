"""DOSBox: the popup on a monochrome adapter (machine=hercules, video memory
at B000h) and on a colour adapter without an EGA (machine=cga, where every
copy waits for the retrace).  PLATCHK.COM tells what BIOS each machine has;
the screens are read from screenshots with a glyph table of that machine's
own font (8 x 14 cells on the monochrome display, whose colours are only
black, normal and bright)."""
import unittest

import screen
from dosbox import dos_program

START = "Start page of the adapter test\r\nSee <OTHER.TXT> for more.\r\n"
STATUS = "Screen 1 of 1  FILE: START.TXT"
READY = "--ready--"

# machine: (video mode, equipment bits 4-5, EGA answers) as PLATCHK reports them.
MACHINES = {
    "hercules": ("07", "3", "0000"),
    "cga": ("03", "2", "0000"),
}


class Adapters(unittest.TestCase):
    def session(self, machine):
        s = screen.Interactive(limit=110, machine=machine)
        self.addCleanup(s.quit)
        for name in ("POPHELP.COM", "PLATCHK.COM"):
            s.put_file(name, dos_program(name))
        s.put("CHECK.DAT", "0123456789")
        s.put("OUT.DAT", "..........")
        s.put("SUB/X.TXT", "x")
        s.put("START.TXT", START)
        s.put("OTHER.TXT", "The other page\r\n")
        s.start(["PLATCHK > P.TXT", "CLS", "POPHELP", "ECHO " + READY])
        s.wait_text(READY, timeout=30)
        with open(s.root + "/P.TXT", "rb") as f:
            report = dict(line.split(None, 1) for line in f.read().decode("latin-1").splitlines() if " " in line)
        return s, report

    def wait_rows(self, s, glyphs, rows, status, timeout=15):
        """A read with rows {row: text} and status in the status line."""
        def shown():
            got = s.screen(glyphs)
            if status in got.text(24) and all(got.text(r).rstrip() == t for r, t in rows.items()):
                return got
            return None
        try:
            return screen.wait_until("the page %r" % rows, shown, timeout, step=0.1)
        except TimeoutError as e:
            s.check_alive()
            self.fail("%s:\n%s" % (e, "\n".join(s.screen(glyphs).texts())))

    def check(self, machine, colours):
        s, report = self.session(machine)
        mode, equipment, ega = MACHINES[machine]
        self.assertEqual((report.get("video-mode"), report.get("equipment-video"), report.get("ega")),
                         (mode, equipment, ega), report)
        glyphs = screen.load_glyphs(machine)
        # The cursor blinks: read until it has been seen (a loaded DOSBox may
        # draw it in no frame, or in every frame, of one read).
        prompt = s.screen_with_cursor(glyphs)
        self.assertIsNotNone(prompt.cursor, "the cursor at the prompt")

        s.keys("ctrl+BackSpace")
        # (A read that spans the redraw mixes two screens: the page is read
        # once a read shows all of it.)
        got = self.wait_rows(s, glyphs, {0: "Start page of the adapter test",
                                         1: "See <OTHER.TXT> for more."}, STATUS)
        self.assertIn("F1=HELP", got.text(24))
        text, link, status = colours
        self.assertEqual(got.cells[0][0][1:3], text, "page text")
        for c in range(4, 15):
            self.assertEqual(got.cells[1][c][1:3], link, "selected link, column %d" % c)
        self.assertEqual(got.cells[24][10][1:3], status, "status line")

        s.keys("Return")
        self.wait_rows(s, glyphs, {0: "The other page"}, "FILE: OTHER.TXT")

        # Esc: the prompt's screen back cell for cell.
        s.keys("Escape")
        screen.wait_until("the prompt screen back",
                          lambda: s.screen(glyphs).cells == prompt.cells, 15, step=0.2)
        self.assertEqual(s.screen_with_cursor(glyphs).cursor, prompt.cursor)

    def test_monochrome_adapter(self):
        # The display shows the page and the link bright, the status line normal.
        self.check("hercules", ((15, 0), (15, 0), (7, 0)))

    def test_colour_adapter_without_ega(self):
        # The attributes themselves: 1Bh text, 4Ah selected link, 20h status line.
        self.check("cga", ((0xB, 0x1), (0xA, 0x4), (0x0, 0x2)))


if __name__ == "__main__":
    unittest.main()
