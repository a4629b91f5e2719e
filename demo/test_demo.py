"""DOSBox: DEMO /T draws the customer card with the help link of the chosen
field, writes its screen to DEMO.SCR and ends; an ordinary run's Esc leaves
a clean screen."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ.get("POPHELP_SOURCE", os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..")), "tests", "dosbox"))
from dosbox import Session, dos_program  # noqa: E402

LINKS = ["<DEMNAME.TXT>", "<DEMSTRT.TXT>", "<DEMCITY.TXT>", "<DEMPHONE.TXT>", "<DEMNOTES.TXT>"]
LINK_ROW, LINK_COL = 23, 26


def rows(screen):
    """The 25 rows of a 4000-byte dump as (text, attributes)."""
    out = []
    for r in range(25):
        cells = screen[r * 160:(r + 1) * 160]
        out.append((cells[0::2].decode("latin-1"), cells[1::2]))
    return out


def first_link_row(screen):
    """Row and columns of the link PopHelp would capture: the first row 0-23
    with an open mark in columns 0-78 and a close mark after it."""
    for r, (text, _) in enumerate(rows(screen)[:24]):
        o = text.find("<", 0, 79)
        c = text.find(">", o + 1) if o >= 0 else -1
        if c >= 0:
            return r, o, c
    return None


# Two helpers of a few bytes, assembled by hand (org 100h):
# ESC.COM puts Esc into the BIOS keyboard buffer (16h/05h) for the next program:
#   mov cx,011Bh / mov ah,05h / int 16h / ret
ESC_COM = bytes([0xB9, 0x1B, 0x01, 0xB4, 0x05, 0xCD, 0x16, 0xC3])
# SHOT.COM writes B800:0000, 4000 bytes, to SHOT.SCR:
#   mov ah,3Ch / xor cx,cx / mov dx,name / int 21h / mov bx,ax / push ds
#   mov ax,0B800h / mov ds,ax / xor dx,dx / mov cx,4000 / mov ah,40h / int 21h
#   pop ds / mov ah,3Eh / int 21h / ret / name: "SHOT.SCR",0
SHOT_COM = bytes([0xB4, 0x3C, 0x31, 0xC9, 0xBA, 0x20, 0x01, 0xCD, 0x21, 0x89, 0xC3, 0x1E,
                  0xB8, 0x00, 0xB8, 0x8E, 0xD8, 0x31, 0xD2, 0xB9, 0xA0, 0x0F, 0xB4, 0x40,
                  0xCD, 0x21, 0x1F, 0xB4, 0x3E, 0xCD, 0x21, 0xC3]) + b"SHOT.SCR\0"


class Demo(unittest.TestCase):
    def run_demo(self, commands):
        s = Session()
        self.addCleanup(s.__exit__)
        s.put_file("DEMO.COM", dos_program("DEMO.COM"))
        self.assertTrue(s.run(commands), s.log)
        return s

    def test_each_field_offers_its_own_link_first_on_the_screen(self):
        commands = ["DEMO /t", "COPY DEMO.SCR LOWER.SCR > NUL"]
        for i in range(len(LINKS)):
            commands += ["DEMO /T%d" % (i + 1), "COPY DEMO.SCR FIELD%d.SCR > NUL" % (i + 1)]
        s = self.run_demo(commands)
        for i, link in enumerate(LINKS):
            with self.subTest(field=i + 1):
                self.assertEqual(s.exit_code(2 * i + 2), 0)
                screen = s.read("FIELD%d.SCR" % (i + 1))
                self.assertEqual(len(screen), 4000)
                text = [t for t, _ in rows(screen)]
                self.assertIn("Customer card", text[0])
                self.assertEqual(text[LINK_ROW][LINK_COL:LINK_COL + len(link)], link)
                self.assertEqual(first_link_row(screen),
                                 (LINK_ROW, LINK_COL, LINK_COL + len(link) - 1))
                self.assertIn("Esc: quit", text[24])
        # /t in lower case is the first field's test run too.
        self.assertEqual(s.exit_code(0), 0)
        self.assertEqual(s.read("LOWER.SCR"), s.read("FIELD1.SCR"))

    def test_first_field_is_highlighted_and_the_others_are_not(self):
        s = self.run_demo(["DEMO /T"])
        screen = rows(s.read("DEMO.SCR"))
        name_text, name_attrs = screen[5]
        street_text, street_attrs = screen[7]
        self.assertIn("Name", name_text)
        self.assertIn("Street", street_text)
        self.assertNotEqual(name_attrs[20], street_attrs[20])
        self.assertTrue(all(a == name_attrs[20] for a in name_attrs[20:61]))

    def test_esc_leaves_a_clean_screen(self):
        s = Session()
        self.addCleanup(s.__exit__)
        s.put_file("DEMO.COM", dos_program("DEMO.COM"))
        s.put("ESC.COM", ESC_COM)
        s.put("SHOT.COM", SHOT_COM)
        self.assertTrue(s.run(["ESC", "DEMO", "SHOT"]), s.log)
        self.assertEqual(s.exit_code(1), 0)
        screen = s.read("SHOT.SCR")
        self.assertEqual(len(screen), 4000)
        # Blanks in grey on black all over: the batch file runs with ECHO OFF,
        # so nothing has been written since DEMO ended.
        self.assertEqual(screen, b"\x20\x07" * 2000, "\n".join(t for t, _ in rows(screen)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
