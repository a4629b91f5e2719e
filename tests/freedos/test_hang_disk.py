"""Real DOS: BIOS disk calls through PopHelp's INT 13h hook give the caller
the disk status in the carry flag and its own interrupt flag back.  This
BIOS's INT 13h returns with IRET, so a hook that called it with its own
flags (interrupts disabled) handed the caller interrupts disabled, and a
program that then waits for a timer tick waited forever.  DISKIF prints
carry and interrupt flag after a disk call that succeeds and one that fails,
then waits for two ticks.  On FreeDOS it prints the same before and after
PopHelp is installed, and ends.  MS-DOS's own INT 13h front end hands every
caller interrupts disabled (the profile's disk_if): there DISKIF alone gets
IF=0 and waits for ever, and with PopHelp, whose hook lies above DOS's,
it gets its own IF=1 and ends."""
import re
import unittest

from freedos import DOS, Machine, dos_program, exit_code_line, main
from expected import HELP_SET

FLAGS = "CF=0 IF=1 CF=1 IF=1"
PLAIN = "CF=0 IF={0} CF=1 IF={0}".format(DOS.disk_if)     # without PopHelp, from this DOS
TICKS = "two ticks"
WITH_POPHELP = ["CD HELP", "\\POPHELP", "CD \\", "DISKIF", exit_code_line(1), "ECHO --ready--"]


class DiskFlags(unittest.TestCase):
    def session(self, commands, last):
        """Boots with the commands, waits for a row last; returns the machine
        and DISKIF's rows on the screen."""
        m = Machine()
        self.addCleanup(m.close)
        for name in ("POPHELP.COM", "DISKIF.COM"):
            m.put_file(name, dos_program(name))
        m.put_tree("HELP", HELP_SET)
        m.start(commands)
        got = m.wait_line(last, timeout=30)
        # (the banner ends without a line end, so the second line follows it)
        rows = [found.group(0) for found in (re.search(r"(CF=\d IF=\d CF=\d IF=\d|two ticks)$", t.rstrip())
                                              for t in got.texts()) if found]
        return m, rows, "\n".join(got.texts())

    def test_interrupts_enabled_and_carry_after_bios_disk_calls(self):
        if DOS.disk_if:
            m, rows, shown = self.session(["DISKIF", exit_code_line(0)] + WITH_POPHELP, "--ready--")
            self.assertEqual(rows, [PLAIN, TICKS, FLAGS, TICKS], shown)
            m.quit()
            self.assertEqual((m.exit_code(0), m.exit_code(1)), (0, 0))
            return
        # DOS alone hands DISKIF interrupts disabled; it never sees a tick,
        # so it has a session of its own, ended once it has printed that.
        m, rows, shown = self.session(["DISKIF"], PLAIN)
        self.assertEqual(rows, [PLAIN], shown)
        m.quit()
        m, rows, shown = self.session(WITH_POPHELP, "--ready--")
        self.assertEqual(rows, [FLAGS, TICKS], shown)
        m.quit()
        self.assertEqual(m.exit_code(1), 0)


if __name__ == "__main__":
    main()
