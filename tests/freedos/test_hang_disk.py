"""FreeDOS: BIOS disk calls through PopHelp's INT 13h hook give the caller
the disk status in the carry flag and its own interrupt flag back.  This
BIOS's INT 13h returns with IRET, so a hook that called it with its own
flags (interrupts disabled) handed the caller interrupts disabled, and a
program that then waits for a timer tick waited forever.  DISKIF prints
carry and interrupt flag after a disk call that succeeds and one that fails,
then waits for two ticks; run before and after PopHelp is installed, it
prints the same, and ends."""
import re
import unittest

from freedos import Machine, dos_program, exit_code_line, main
from expected import HELP_SET

FLAGS = "CF=0 IF=1 CF=1 IF=1"
TICKS = "two ticks"


class DiskFlags(unittest.TestCase):
    def test_interrupts_enabled_and_carry_after_bios_disk_calls(self):
        m = Machine()
        self.addCleanup(m.close)
        for name in ("POPHELP.COM", "DISKIF.COM"):
            m.put_file(name, dos_program(name))
        m.put_tree("HELP", HELP_SET)
        m.start(["DISKIF", exit_code_line(0), "CD HELP", "\\POPHELP", "CD \\",
                 "DISKIF", exit_code_line(1), "ECHO --ready--"])
        got = m.wait_line("--ready--", timeout=30)
        # (the banner ends without a line end, so the second line follows it)
        rows = [found.group(0) for found in (re.search(r"(CF=\d IF=\d CF=\d IF=\d|two ticks)$", t.rstrip())
                                              for t in got.texts()) if found]
        self.assertEqual(rows, [FLAGS, TICKS] * 2, "\n".join(got.texts()))
        m.quit()
        self.assertEqual((m.exit_code(0), m.exit_code(1)), (0, 0))


if __name__ == "__main__":
    main()
