"""The built POPHELP.COM in a 16-bit CPU emulator (python3-unicorn): where
it lies, its link-time symbols, and one of its functions set up to be
called as the program calls it: a 32-bit near call from CS = PSP, with DS =
ES = its data segment and a stack of its own, returning to PSP:0000."""
import os
import subprocess

from unicorn import Uc, UC_ARCH_X86, UC_MODE_16, UcError
from unicorn.x86_const import (UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_EFLAGS, UC_X86_REG_ES,
                               UC_X86_REG_ESP, UC_X86_REG_SS)

DOS = os.environ.get("POPHELP_DOS", "build/dos")
COM = os.path.join(DOS, "POPHELP.COM")
PSP = 0x1000
STACK_SEG = 0x3000
RETURN = 0x0000                 # PSP:0000, where a call's emulation stops
IF, ZF = 0x0200, 0x0040


def symbols():
    out = subprocess.run(["nm", COM + ".elf"], capture_output=True, text=True, check=True).stdout
    return {f[2]: int(f[0], 16) for f in (line.split() for line in out.splitlines()) if len(f) == 3}


def image():
    with open(COM, "rb") as f:
        return f.read()


def function(flags):
    """An emulator holding the program at PSP:0100h, ready for call()."""
    syms = symbols()
    mu = Uc(UC_ARCH_X86, UC_MODE_16)
    mu.mem_map(0, 0x110000)
    mu.mem_write(PSP * 16 + 0x100, image())
    mu.reg_write(UC_X86_REG_CS, PSP)
    for reg in (UC_X86_REG_DS, UC_X86_REG_ES):
        mu.reg_write(reg, PSP + syms["__data_delta"])
    mu.reg_write(UC_X86_REG_SS, STACK_SEG)
    mu.reg_write(UC_X86_REG_ESP, 0xFFF0 - 4)
    mu.mem_write(STACK_SEG * 16 + 0xFFF0 - 4, RETURN.to_bytes(4, "little"))   # calll's return
    mu.reg_write(UC_X86_REG_EFLAGS, flags)
    return mu


def call(mu, name, count):
    """Runs the function until it returns (at most count instructions)."""
    try:
        mu.emu_start(PSP * 16 + symbols()[name], PSP * 16 + RETURN, count=count)
    except UcError as e:
        raise AssertionError("emulation stopped: %s" % e)
