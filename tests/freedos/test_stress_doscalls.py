"""FreeDOS: 50 popups over a program that makes DOS calls back to back
(DOSLOOP.COM: drive, directory, DTA, version, a search of *.DAT, reading a
small file, each answer compared with its first one).  Each time the viewer
shows and Esc gives the program's screen back exactly; at the end (a key the
program polls for through the BIOS) it must report that every answer was
the same: "OK calls".  The popups come from the timer tick whenever DOS is
free between those calls."""
import re

from freedos import main
from expected import READY
from fdscenario import PROGRAMS, Scenario, at_prompt

POPUPS = 50
FILES = {"LOOP\\ONE.DAT": "one\r\n", "LOOP\\TWO.DAT": "two two\r\n" * 3,
         "LOOP\\THREE.DAT": "3" * 300, "LOOP\\SMALL.DAT": "".join("line %d\r\n" % i for i in range(20))}
VERDICT = re.compile(r"(OK \d+|WRONG .*)$")


class DosCallsUnderPopups(Scenario):
    def test_fifty_popups_over_back_to_back_dos_calls(self):
        self.session(["CD HELP", "\\POPHELP", "CD \\LOOP"], programs=PROGRAMS + ("DOSLOOP.COM",),
                     files=FILES, wait=READY, limit=170)
        self.wait_for(at_prompt, "the prompt in LOOP")
        self.m.type("\\DOSLOOP\r")
        program = self.wait_for(lambda sc: sc.cursor[1] == 0 and sc.text(sc.cursor[0] - 1).rstrip() == "looping",
                                "DOSLOOP looping")
        for n in range(POPUPS):
            self.popup()
            self.key("Escape")
            self.expect_same(program, "DOSLOOP's screen after popup %d" % (n + 1))
        self.key("q")
        done = self.wait_for(at_prompt, "DOSLOOP's verdict")
        verdict = done.text(program.cursor[0]).rstrip()
        self.assertTrue(VERDICT.match(verdict), "DOSLOOP's last line: %r" % verdict)
        self.assertTrue(verdict.startswith("OK "), verdict)


if __name__ == "__main__":
    main()
