"""DOSBox with real keys: PopHelp resident over DEMO.COM.  The hot key in a
field opens the card's screen with that field's link selected, Enter shows
the field's topic from helpset/DEM, Esc gives the card back as it was, and
a second Esc ends the card.  The README's picture (screenshots/popup.png)
is this popup, taken again from the build under test and written when its
pixels differ."""
import os
import subprocess
import sys
import time
import unittest

SOURCE = os.environ.get("POPHELP_SOURCE", os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "dosbox"))
import screen  # noqa: E402
from pace import Deadline  # noqa: E402
from dosbox import dos_program  # noqa: E402

KEYS_ROW_TEXT = "Esc: quit"
SELECT = 0x4A        # the selected link of a text page, shipped colours
PICTURE = os.path.join(SOURCE, "screenshots", "popup.png")


def pixels(source, data=None):
    """The picture as a PPM (size and pixels only, no dates or comments)."""
    p = subprocess.run(["convert", source, "-strip", "-depth", "8", "ppm:-"], input=data,
                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30)
    return p.stdout if p.returncode == 0 else None


def keep_picture(s, path):
    """Writes the window to path as a PNG when its pixels differ from what
    path holds; a frame is taken once two shots in a row agree, so no
    half-drawn one goes into the README.  Returns whether it wrote."""
    end, shot = Deadline(10), s.shot()
    while True:
        time.sleep(0.2)
        again = s.shot()
        if again == shot:
            break
        if end.passed():
            raise AssertionError("the window did not hold still for a picture")
        shot = again
    new = pixels("xwd:-", shot)
    if new is None:
        raise RuntimeError("convert cannot read the window's shot")
    if os.path.exists(path) and pixels(path) == new:
        return False
    tmp = path + ".new"
    subprocess.run(["convert", "xwd:-", "-strip", "png:" + tmp], input=shot, check=True, timeout=30)
    os.replace(tmp, path)
    return True


class DemoPopup(unittest.TestCase):
    def session(self):
        s = screen.Interactive(limit=100)
        self.addCleanup(s.quit)
        s.put_file("POPHELP.COM", dos_program("POPHELP.COM"))
        s.put_file("DEMO.COM", dos_program("DEMO.COM"))
        top = os.path.join(SOURCE, "helpset")
        for d, _, files in os.walk(top):
            for f in files:
                rel = os.path.relpath(os.path.join(d, f), top)
                s.put_file("HELP/" + rel.upper(), os.path.join(d, f))
        return s.start(["CD HELP", "\\POPHELP > NUL", "\\DEMO", "ECHO card ended"])

    def test_hot_key_in_a_field_opens_its_topic_and_esc_restores_the_card(self):
        s = self.session()
        s.wait_text(KEYS_ROW_TEXT, timeout=20)
        s.type_echoed("Ann Smith", screen.load_glyphs())
        s.keys("Tab")
        # A loaded DOSBox takes the keys late: the card once it shows the
        # name, and again until a read sees the cursor (in the next field).
        card = s.wait_text("Ann Smith")
        self.assertIn("Ann Smith", card.text(5))
        end = Deadline(15)
        while card.cursor != (7, 20) and not end.passed():
            card = s.screen_with_cursor()
        self.assertEqual(card.cursor, (7, 20))

        s.keys("ctrl+BackSpace")
        got = s.wait_text("FILE: NONAME")
        self.assertEqual(got.text(23)[26:39], "<DEMSTRT.TXT>")
        self.assertEqual([got.attr(23, c) for c in range(26, 39)], [SELECT] * 13)
        self.assertIn("Ann Smith", got.text(5))
        if keep_picture(s, PICTURE):
            sys.stderr.write("%s: taken again from this build\n" % PICTURE)
        self.assertTrue(pixels(PICTURE) == pixels("xwd:-", s.shot()), "the README's picture is this popup")

        s.keys("Return")
        got = s.wait_text("Customer card: Street")
        self.assertIn("FILE: DEMSTRT.TXT", got.text(24))

        s.keys("Escape")
        back = s.wait_text(KEYS_ROW_TEXT)
        self.assertEqual(back.texts(), card.texts())
        self.assertEqual([back.attrs(r) for r in range(25)], [card.attrs(r) for r in range(25)])
        self.assertEqual(back.cursor, (7, 20))

        # The card still takes keys, and Esc ends it with a clean screen.
        s.keys("Escape")
        done = s.wait_text("card ended")
        self.assertFalse(any("Customer card" in t for t in done.texts()))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
