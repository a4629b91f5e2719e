"""Real DOS: PopHelp beside MS-DOS 4.00's keyboard driver KEYB.COM (with
KEYBOARD.SYS, from ../shared/msdos/bin/; FreeDOS runs it with VERSION=4.00
in CONFIG.SYS), US and German layouts.  KEYB's INT 09h handler does the
keyboard work itself and never calls the vector it found; it asks INT 15h
function 4Fh about each scan code, as an AT BIOS does.

- Loaded after PopHelp: the hot key opens the viewer (seen at INT 15h),
  Esc closes it; Alt+T cannot remove PopHelp (KEYB hooked in after it),
  says so, and leaves it asleep: the next hot key reaches the shell.
- Loaded before PopHelp: the hot key opens the viewer, Esc closes it, and
  Alt+T removes PopHelp: the next hot key reaches the shell."""
import os

from freedos import DOS, PROFILES, image_path, main
from fdscenario import Scenario, at_prompt

BIN = os.path.join(os.path.dirname(image_path(PROFILES["msdos"])), "bin")
DRIVER = ("KEYB.COM", "KEYBOARD.SYS")
REFUSED = "cannot be removed: a later program hooked in"


class Keyb(Scenario):
    def setUp(self):
        missing = [n for n in DRIVER if not os.path.isfile(os.path.join(BIN, n))]
        if missing:
            self.skipTest("no %s in %s" % (", ".join(missing), BIN))

    def start(self, layout, keyb_first):
        keyb = "\\KEYB %s,,A:\\KEYBOARD.SYS" % layout
        pophelp = ["CD HELP", "\\POPHELP", "CD \\"]
        commands = [keyb] + pophelp if keyb_first else pophelp + [keyb]
        m = self.session(commands, config={"VERSION": "4.00"} if DOS.name == "FreeDOS" else None,
                         files={n: read(os.path.join(BIN, n)) for n in DRIVER})
        # On MS-DOS KEYB leaves a key for the shell as it installs: Enter takes it.
        sc = self.wait_for(lambda sc: at_prompt(sc, "^@") or at_prompt(sc), "the prompt")
        if at_prompt(sc, "^@"):
            self.key("Return")
            self.wait_for(lambda sc: at_prompt(sc) and sc.cursor[1] == 4, "the prompt after KEYB's key")
        return m

    def viewer_and_back(self):
        self.popup()
        self.key("Escape")
        self.wait_for(at_prompt, "the prompt after Esc")

    def check(self, layout, keyb_first):
        self.start(layout, keyb_first)
        self.viewer_and_back()
        self.popup()
        self.key("alt+t")
        if keyb_first:
            self.wait_for(at_prompt, "the prompt after Alt+T")
        else:
            self.wait_for(lambda sc: any(REFUSED in sc.text(r) for r in range(25)), "the refusal")
            self.key("space")
            self.wait_for(at_prompt, "the prompt after the refusal")
        self.key_to_shell()                 # removed, or asleep: the shell's key now

    def test_us_after(self):
        self.check("US", keyb_first=False)

    def test_gr_after(self):
        self.check("GR", keyb_first=False)

    def test_us_before(self):
        self.check("US", keyb_first=True)

    def test_gr_before(self):
        self.check("GR", keyb_first=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


if __name__ == "__main__":
    main()
