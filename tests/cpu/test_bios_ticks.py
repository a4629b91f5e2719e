"""The BIOS tick count as POPHELP.COM reads it: two words of the BIOS data
area (0040:006C low, 006E high) that the timer interrupt changes.

The real bios_ticks code of the built program runs in a CPU emulator, with
a timer "interrupt" that fires between its two reads whenever the
interrupt flag is set, and carries the low word (FFFFh -> 0000h, the high
word + 1).  Whatever the timing, the count read must be one the BIOS held,
the one before that tick or the one after it; and the caller's interrupt
flag comes back as it was.
"""
import unittest

from unicorn import UC_HOOK_CODE, UC_HOOK_MEM_READ
from unicorn.x86_const import UC_X86_REG_EAX, UC_X86_REG_EFLAGS

from program import IF, call, function

COUNT_LO, COUNT_HI = 0x46C, 0x46E


class Read:
    """One call of bios_ticks with the count at before and the given
    interrupt flag; the tick (count + 1) fires between the two word reads
    if interrupts are enabled then."""

    def __init__(self, before, flags):
        self.read = set()          # the words of the count read so far
        self.ticked = False
        self.after = before + 1
        mu = self.mu = function(flags)
        mu.mem_write(COUNT_LO, before.to_bytes(4, "little"))
        mu.hook_add(UC_HOOK_MEM_READ, self.on_read, begin=COUNT_LO, end=COUNT_HI + 1)
        mu.hook_add(UC_HOOK_CODE, self.on_code)
        call(mu, "_Z10bios_ticksv", 1000)
        self.returned = mu.reg_read(UC_X86_REG_EAX) & 0xFFFFFFFF
        self.flags = mu.reg_read(UC_X86_REG_EFLAGS)

    def on_read(self, mu, access, address, size, value, _):
        self.read.add(address & ~1)

    def on_code(self, mu, address, size, _):
        between = len(self.read & {COUNT_LO, COUNT_HI}) == 1
        if between and not self.ticked and mu.reg_read(UC_X86_REG_EFLAGS) & IF:
            mu.mem_write(COUNT_LO, self.after.to_bytes(4, "little"))
            self.ticked = True


class bios_ticks(unittest.TestCase):
    def test_a_tick_between_the_two_reads_gives_no_count_the_bios_never_held(self):
        cases = [  # count before the tick, caller's flags
            (0x0001FFFF, 0x0202),
            (0x0001FFFF, 0x0002),
            (0x0017FFFF, 0x0246),
        ]
        for before, flags in cases:
            with self.subTest(count=hex(before), flags=hex(flags)):
                r = Read(before, flags)
                self.assertEqual(r.read, {COUNT_LO, COUNT_HI}, "both words of the count read")
                self.assertIn(r.returned, (before, before + 1),
                              "read 0x%08X: not a count the BIOS held" % r.returned)
                self.assertEqual(r.flags & IF, flags & IF, "the caller's interrupt flag")


if __name__ == "__main__":
    unittest.main(verbosity=2)
