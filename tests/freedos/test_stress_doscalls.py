"""Real DOS: 50 popups over a program that makes DOS calls back to back
(DOSLOOP.COM: drive, directory, DTA, version, a search of *.DAT, reading a
small file, each answer compared with its first one).  Each time the viewer
shows and Esc gives the program's screen back exactly; at the end (a key the
program polls for through the BIOS) it must report that every answer was
the same: "OK calls".  The popups come from the timer tick whenever DOS is
free between those calls; a hot key not served within about two seconds is
dropped, and pressed again (see popup_over_dos_calls)."""
import re
import sys

from freedos import main
from expected import READY
from fdscenario import PROGRAMS, Scenario, at_prompt

POPUPS = 50
TRIES = 4
FILES = {"LOOP\\ONE.DAT": "one\r\n", "LOOP\\TWO.DAT": "two two\r\n" * 3,
         "LOOP\\THREE.DAT": "3" * 300, "LOOP\\SMALL.DAT": "".join("line %d\r\n" % i for i in range(20))}
VERDICT = re.compile(r"(OK \d+|WRONG .*)$")


class DosCallsUnderPopups(Scenario):
    def popup_over_dos_calls(self, n):
        """The hot key until the viewer shows; returns how many were dropped.
        The popup can start only on a tick that finds the program outside
        DOS, which with calls back to back is a small share of the ticks: a
        hot key that none of its next 36 ticks serves is dropped (with a
        tone), and a user presses it again.  A popup that cannot start at
        all fails here."""
        for tries in range(TRIES):
            self.m.keys("ctrl+BackSpace")
            try:
                self.m.wait_for(lambda sc: "F1=HELP" in sc.text(24), "the viewer", timeout=5)
                return tries
            except AssertionError:
                pass
        self.fail("popup %d: no viewer after %d hot keys:\n%s" % (n, TRIES, "\n".join(self.screen().texts())))

    def test_fifty_popups_over_back_to_back_dos_calls(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\LOOP"], programs=PROGRAMS + ("DOSLOOP.COM",),
                     files=FILES, wait=READY, limit=170)
        self.wait_for(at_prompt, "the prompt in LOOP")
        self.m.type("\\DOSLOOP\r")
        program = self.wait_for(lambda sc: sc.cursor[1] == 0 and sc.text(sc.cursor[0] - 1).rstrip() == "looping",
                                "DOSLOOP looping")
        dropped = 0
        for n in range(POPUPS):
            dropped += self.popup_over_dos_calls(n + 1)
            self.key("Escape")
            self.expect_same(program, "DOSLOOP's screen after popup %d" % (n + 1))
        print("%d of %d hot keys dropped (not served within about 2 s) and pressed again"
              % (dropped, POPUPS + dropped), file=sys.stderr)
        self.key("q")
        done = self.wait_for(at_prompt, "DOSLOOP's verdict")
        verdict = done.text(program.cursor[0]).rstrip()
        self.assertTrue(VERDICT.match(verdict), "DOSLOOP's last line: %r" % verdict)
        self.assertTrue(verdict.startswith("OK "), verdict)


if __name__ == "__main__":
    main()
