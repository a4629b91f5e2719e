"""The BIOS tick count as POPHELP.COM reads it: two words of the BIOS data
area (0040:006C low, 006E high) that the timer interrupt changes.

The real bios_ticks code of the built program runs in a CPU emulator, with
a timer "interrupt" that fires between its two reads whenever the
interrupt flag is set, and carries the low word (FFFFh -> 0000h, the high
word + 1).  Whatever the timing, the count read must be one the BIOS held,
the one before that tick or the one after it; and the caller's interrupt
flag comes back as it was.
"""
import os
import subprocess
import unittest

from unicorn import Uc, UC_ARCH_X86, UC_MODE_16, UC_HOOK_CODE, UC_HOOK_MEM_READ, UcError
from unicorn.x86_const import (UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_EAX, UC_X86_REG_EFLAGS,
                               UC_X86_REG_ES, UC_X86_REG_ESP, UC_X86_REG_SS)

DOS = os.environ.get("POPHELP_DOS", "build/dos")
COM = os.path.join(DOS, "POPHELP.COM")
PSP = 0x1000
STACK_SEG = 0x3000
RETURN = 0x0000                 # PSP:0000, where the emulation stops
COUNT_LO, COUNT_HI = 0x46C, 0x46E
IF = 0x0200


def symbols():
    out = subprocess.run(["nm", COM + ".elf"], capture_output=True, text=True, check=True).stdout
    return {f[2]: int(f[0], 16) for f in (line.split() for line in out.splitlines()) if len(f) == 3}


class Read:
    """One call of bios_ticks with the count at before and the given
    interrupt flag; the tick (count + 1) fires between the two word reads
    if interrupts are enabled then."""

    def __init__(self, entry, data_seg, before, flags):
        self.read = set()          # the words of the count read so far
        self.ticked = False
        self.after = before + 1
        with open(COM, "rb") as f:
            image = f.read()
        mu = self.mu = Uc(UC_ARCH_X86, UC_MODE_16)
        mu.mem_map(0, 0x110000)
        mu.mem_write(PSP * 16 + 0x100, image)
        mu.mem_write(COUNT_LO, before.to_bytes(4, "little"))
        mu.reg_write(UC_X86_REG_CS, PSP)
        for reg in (UC_X86_REG_DS, UC_X86_REG_ES):
            mu.reg_write(reg, data_seg)
        mu.reg_write(UC_X86_REG_SS, STACK_SEG)
        mu.reg_write(UC_X86_REG_ESP, 0xFFF0 - 4)
        mu.mem_write(STACK_SEG * 16 + 0xFFF0 - 4, RETURN.to_bytes(4, "little"))   # calll's return
        mu.reg_write(UC_X86_REG_EFLAGS, flags)
        mu.hook_add(UC_HOOK_MEM_READ, self.on_read, begin=COUNT_LO, end=COUNT_HI + 1)
        mu.hook_add(UC_HOOK_CODE, self.on_code)
        try:
            mu.emu_start(PSP * 16 + entry, PSP * 16 + RETURN, count=1000)
        except UcError as e:
            raise AssertionError("emulation stopped: %s" % e)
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
        syms = symbols()
        entry, data_seg = syms["_Z10bios_ticksv"], PSP + syms["__data_delta"]
        cases = [  # count before the tick, caller's flags
            (0x0001FFFF, 0x0202),
            (0x0001FFFF, 0x0002),
            (0x0017FFFF, 0x0246),
        ]
        for before, flags in cases:
            with self.subTest(count=hex(before), flags=hex(flags)):
                r = Read(entry, data_seg, before, flags)
                self.assertEqual(r.read, {COUNT_LO, COUNT_HI}, "both words of the count read")
                self.assertIn(r.returned, (before, before + 1),
                              "read 0x%08X: not a count the BIOS held" % r.returned)
                self.assertEqual(r.flags & IF, flags & IF, "the caller's interrupt flag")


if __name__ == "__main__":
    unittest.main(verbosity=2)
