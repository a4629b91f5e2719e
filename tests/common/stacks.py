"""How deep PopHelp's two stacks have been used in a resident copy.

At installation PopHelp fills its popup stack (__stack_bottom up to just
below the installing frame) and its entry stack (isr_stack..isr_stack_top)
with the byte 5Ah, in its data segment (PSP + __data_delta paragraphs).  A
stack grows down, so the lowest byte that is no longer 5Ah is as deep as it
ever went: the bytes from there to the top are its high-water mark.  The
offsets come from the ELF file; the memory is read from the guest by the
harness (read(address, size) gives bytes) or by STKUSE.COM inside DOS."""
from expected import elf_symbols

MARK = 0x5A
STACKS = (("popup", "__stack_bottom", "__stack_top"),
          ("entry", "isr_stack", "isr_stack_top"))


def layout(elf):
    """{"delta": paragraphs, "popup": (bottom, top), "entry": (bottom, top)}."""
    syms = elf_symbols(elf)
    out = {"delta": syms["__data_delta"]}
    for name, bottom, top in STACKS:
        out[name] = (syms[bottom], syms[top])
    return out


def used(data):
    """Bytes from the top of a stack's memory down to its lowest changed byte
    (all of it when even the lowest byte changed: it may have run over)."""
    for i, b in enumerate(data):
        if b != MARK:
            return len(data) - i
    return 0


def resident_psp(read):
    """The PSP of the resident PopHelp: the segment of the INT 09h vector."""
    ivt = read(0x09 * 4, 4)
    return ivt[2] | ivt[3] << 8


def stack_use(read, elf, psp=None):
    """{"popup": (used, size), "entry": (used, size)} of the copy at psp
    (by default the one INT 09h leads to)."""
    lay = layout(elf)
    psp = resident_psp(read) if psp is None else psp
    base = (psp + lay["delta"]) * 16
    return {name: (used(read(base + lay[name][0], lay[name][1] - lay[name][0])),
                   lay[name][1] - lay[name][0])
            for name, _, _ in STACKS}


def describe(figures):
    return ", ".join("%s stack %d of %d bytes" % (name, u, size)
                     for name, (u, size) in figures.items())
