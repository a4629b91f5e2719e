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
        got = s.wait_text(STATUS, timeout=15, glyphs=glyphs)
        self.assertEqual(got.text(0).rstrip(), "Start page of the adapter test")
        self.assertEqual(got.text(1).rstrip(), "See <OTHER.TXT> for more.")
        self.assertIn("F1=HELP", got.text(24))
        text, link, status = colours
        self.assertEqual(got.cells[0][0][1:3], text, "page text")
        for c in range(4, 15):
            self.assertEqual(got.cells[1][c][1:3], link, "selected link, column %d" % c)
        self.assertEqual(got.cells[24][10][1:3], status, "status line")

        s.keys("Return")
        got = s.wait_text("FILE: OTHER.TXT", timeout=10, glyphs=glyphs)
        self.assertEqual(got.text(0).rstrip(), "The other page")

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
