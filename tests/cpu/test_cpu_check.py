"""Start-up on a processor older than the 80386.

POPHELP.COM runs from its first byte in a CPU emulator whose FLAGS bits 12-15
behave as on an 8086/8088 (always set), an 80286 in real mode (always clear)
or an 80386 (free).  Every instruction executed before the processor is known
must be an 8086 instruction; on the older two the program prints its message
and ends with exit code 1, on the 80386 it goes on into its 32-bit start-up.
"""
import unittest

from unicorn import Uc, UC_ARCH_X86, UC_MODE_16, UC_HOOK_CODE, UC_HOOK_INTR, UcError
from unicorn.x86_const import (UC_X86_REG_AX, UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_DX,
                               UC_X86_REG_EFLAGS, UC_X86_REG_ES, UC_X86_REG_IP, UC_X86_REG_SP,
                               UC_X86_REG_SS)

from program import COM, PSP, image, symbols

# First opcode bytes that an 8086 does not know: 0Fh (two-byte opcodes),
# 60h-6Fh (PUSHA, POPA, BOUND, ARPL, FS:, GS:, the operand and address size
# prefixes, PUSH imm, IMUL imm, INS, OUTS), shifts by an immediate count,
# ENTER and LEAVE.
NOT_8086 = {0x0F, *range(0x60, 0x70), 0xC0, 0xC1, 0xC8, 0xC9}
PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}


def symbol(name):
    syms = symbols()
    if name not in syms:
        raise AssertionError(name + " not found in " + COM + ".elf")
    return syms[name]


class Run:
    """One start of the program on a processor model: 8086, 286 or 386."""

    def __init__(self, model):
        self.model = model
        self.printed = ""
        self.exit_code = None
        self.foreign = []          # (ip, bytes) of instructions an 8086 would not run
        self.after_popf = False
        self.reached = set()
        mu = self.mu = Uc(UC_ARCH_X86, UC_MODE_16)
        mu.mem_map(0, 0x110000)
        mu.mem_write(PSP * 16, b"\xcd\x20" + bytes(0xFE))
        mu.mem_write(PSP * 16 + 0x100, image())
        for reg in (UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS):
            mu.reg_write(reg, PSP)
        mu.reg_write(UC_X86_REG_SP, 0xFFFE)
        mu.reg_write(UC_X86_REG_IP, 0x100)
        mu.reg_write(UC_X86_REG_EFLAGS, self.model_flags(0x0202))
        mu.hook_add(UC_HOOK_CODE, self.on_code)
        mu.hook_add(UC_HOOK_INTR, self.on_int)

    def model_flags(self, flags):
        if self.model == 8086:
            return flags | 0xF000
        if self.model == 286:
            return flags & ~0xF000
        return flags

    def on_code(self, mu, address, size, _):
        ip = address - PSP * 16
        self.reached.add(ip)
        if self.after_popf:        # what the model's POPF really leaves in FLAGS
            mu.reg_write(UC_X86_REG_EFLAGS, self.model_flags(mu.reg_read(UC_X86_REG_EFLAGS)))
        code = bytes(mu.mem_read(address, size))
        op = next((b for b in code if b not in PREFIXES), code[-1])
        if op in NOT_8086:
            self.foreign.append((ip, code.hex()))
            if self.model != 386:
                mu.emu_stop()      # where a real 8086 or 80286 would go astray
        self.after_popf = op == 0x9D

    def on_int(self, mu, intno, _):
        ah = mu.reg_read(UC_X86_REG_AX) >> 8
        if intno != 0x21:
            raise AssertionError("INT %02Xh" % intno)
        if ah == 0x09:
            at = mu.reg_read(UC_X86_REG_DS) * 16 + mu.reg_read(UC_X86_REG_DX)
            text = bytes(mu.mem_read(at, 200))
            self.printed += text[:text.index(b"$")].decode("ascii")
        elif ah == 0x4C:
            self.exit_code = mu.reg_read(UC_X86_REG_AX) & 0xFF
            mu.emu_stop()
        elif ah == 0x4A:
            pass                   # the memory block fits: carry stays clear
        else:
            raise AssertionError("INT 21h function %02Xh" % ah)

    def run(self, until=None):
        try:
            self.mu.emu_start(PSP * 16 + 0x100, PSP * 16 + until if until else 0x10FFFF, count=10000)
        except UcError as e:
            raise AssertionError("emulation stopped: %s" % e)
        return self


class cpu_check(unittest.TestCase):
    def test_older_processors_get_the_message_and_exit_code_1(self):
        for model in (8086, 286):
            with self.subTest(model=model):
                r = Run(model).run()
                self.assertEqual(r.foreign, [], "only 8086 instructions before the processor is known")
                self.assertEqual(r.printed, "PopHelp needs an 80386 or later\r\n")
                self.assertEqual(r.exit_code, 1)

    def test_an_80386_goes_on_into_the_start_up(self):
        # The start-up code runs where DOS loaded it until it has moved itself
        # above the stack: cpu_ok's place in the file, not its linked address.
        ok = symbol("cpu_ok") - symbol("crt0") + symbol("__transient_lma")
        r = Run(386).run(until=ok)
        self.assertEqual(r.mu.reg_read(UC_X86_REG_IP), ok, "the check lets an 80386 through")
        self.assertEqual(r.foreign, [])
        self.assertEqual(r.printed, "")

if __name__ == "__main__":
    unittest.main(verbosity=2)
