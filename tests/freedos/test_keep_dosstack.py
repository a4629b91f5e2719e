"""Real DOS: the hot key while a program runs on a stack in DOS's data
segment (SPINSS.COM: SS = the InDOS flag's segment, interrupts enabled,
until Ctrl is held and 10 ticks more), as DOS's own code does between its
stack switches.  DOS may not be called from there, though InDOS is 0.
On FreeDOS (its default stacks) and on MS-DOS 4.00 here the timer's INT
1Ch runs on another stack than the one interrupted, so the SS it sees does
not tell.  The popup must wait until the program has left that stack: when
the viewer shows, SPINSS has marked 'L' (left) or 'W' (waiting for a key
in a loop of its own) in the BIOS's inter-application byte 0040:00F0, not
'S' (spinning), and the screen the viewer gives back on Esc shows "left".
It comes within the hot key's two seconds, from a tick that interrupted
SPINSS's own code (it calls nothing while it waits) at an IP that, taken
for a segment, would lie inside DOS: what the timer interrupted is told by
its CS.  SPINSS starts POPHELP itself, to lie below it (see spinss.cpp for
where it finds such a stack)."""
import re
import struct

from freedos import dos_program, main
from expected import doc_lines, elf_symbols, link_at, text_page
from fdscenario import PROGRAMS, Scenario, at_prompt

START = doc_lines("START.TXT")
MARK = 0xF0
WAIT_IP = 0x5C                  # where SPINSS waits for its key (spinss.cpp)
STACK_LINE = re.compile(r"stack [0-9A-F]{4}, (\d+) bytes, (\d+) used$")


def put_text(sc, row, text):
    """The screen's cells with text (attribute 07h) written over row."""
    cells = sc.pairs()
    for c in range(80):
        cells[row * 80 + c] = (ord(text[c]) if c < len(text) else 0x20, 0x07)
    return cells


class DosStack(Scenario):
    def test_popup_waits_until_the_program_leaves_dos_stack(self):
        # PopHelp started by SPINSS, which so lies low enough, where the
        # shell leaves room, for a stack of its own in DOS's data segment.
        self.session(["CD HELP"], programs=PROGRAMS + ("SPINSS.COM",))
        self.type_line("\\SPINSS \\POPHELP.COM")
        self.key("Return")
        spinning = self.wait_for(lambda sc: sc.cursor[1] == 0 and sc.text(sc.cursor[0] - 1).rstrip() == "spinning",
                                 "SPINSS spinning")
        self.key("ctrl+BackSpace")
        self.assertEqual(self.m.bda()[MARK], ord("S"), "the hot key came while SPINSS spun")
        self.expect(text_page(START, "START.TXT", 0, 2, link_at(START, 2)), "the viewer", timeout=15)
        self.assertIn(chr(self.m.bda()[MARK]), "LW",
                      "the viewer came while SPINSS ran on DOS's stack ('S'), not after it left ('L', 'W')")
        pophelp = elf_symbols(dos_program("POPHELP.COM.elf"))
        psp = struct.unpack("<HH", self.m.memory(0x09 * 4, 4))[1]
        at = (psp + pophelp["__data_delta"]) * 16 + pophelp["first_mcb"]
        first_mcb = struct.unpack("<H", self.m.memory(at, 2))[0]
        self.assertLess(WAIT_IP, first_mcb, "SPINSS's waiting loop lies at an IP below DOS's first memory block")

        row = spinning.cursor[0]
        self.assertLess(row, 24, "room below for SPINSS's next line")
        left = put_text(spinning, row, "left")
        self.key("Escape")
        got = self.expect(left, "the screen with \"left\" back after Esc")
        self.assertEqual(got.cursor, (row + 1, 0))
        self.key("y")
        done = self.wait_for(at_prompt, "SPINSS to end")
        found = STACK_LINE.match(done.text(row + 1).rstrip())
        self.assertTrue(found, "SPINSS's stack line: %r" % done.text(row + 1))
        size, used = int(found.group(1)), int(found.group(2))
        self.assertLess(used, size, "the interrupts ran over the end of SPINSS's stack")


if __name__ == "__main__":
    main()
