/* Layout of POPHELP.COM: code at PSP:0100 with CS = PSP; constants, data,
   bss and the 2048-byte stack in a segment of their own, DS = SS = ES =
   PSP + __data_delta, stored in the file right after the code.  That much
   stays resident.  The start-up-only code and constants (.transient,
   .transient_data) come last in the file; the start-up code moves them to
   just above the stack, where they run until DOS takes that memory back at
   keep-resident.  The start-up runs on the popup stack, which no popup
   uses yet: its frames are dead once the program stays. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

/* The popup stack, from the deepest use measured on FreeDOS and MS-DOS
   4.00 (306 bytes: links, F1 and Left, or keys typed fast;
   tests/freedos/test_stack_depth.py) with room three times that
   for what a BIOS or other resident programs put on it in interrupts. */
STACK_SIZE = 1024;

SECTIONS
{
    .startup 0x100 : AT(0x100) {
        KEEP(*(.startup))
    }
    .text : {
        *(.text .text.*)
    }
    __code_end = .;
    __data_lma = ALIGN(16);
    __data_delta = __data_lma / 16;

    /* Offset 0 of the data segment is never an object's address, so that a
       null pointer can't alias a variable. */
    .rodata 0 : AT(__data_lma) {
        LONG(0)
        *(.rodata .rodata.*)
    }
    .data : AT(__data_lma + ADDR(.data)) {
        *(.data .data.*)
    }
    __data_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(2);
        __bss_end = .;
    }
    .stack (NOLOAD) : {
        __stack_bottom = .;
        . += STACK_SIZE;
        __stack_top = .;
    }
    /* Paragraphs from the PSP to the top of the stack: what may stay resident. */
    __resident_paras = __data_delta + (__stack_top + 15) / 16;

    /* The transient part: code addressed from CS = PSP, constants from DS,
       both just above the stack once moved there. */
    __transient_lma = __data_lma + __data_end;
    .transient (__data_lma + __stack_top) : AT(__transient_lma) {
        KEEP(*(.transient.crt0))        /* first: its start runs where it was loaded */
        *(.transient .transient.*)
    }
    .transient_data (__stack_top + SIZEOF(.transient)) : AT(__transient_lma + SIZEOF(.transient)) {
        *(.transient_data .transient_data.*)
    }
    __transient_code = SIZEOF(.transient);
    __transient_size = SIZEOF(.transient) + SIZEOF(.transient_data);
    /* Last bytes of the transient part in the file and above the stack, as
       offsets from the PSP: the start-up code copies it backwards. */
    __transient_from = __transient_lma + __transient_size - 1;
    __transient_to = __data_lma + __stack_top + __transient_size - 1;
    /* The start-up's stack is the popup stack. */
    __start_stack_top = __stack_top;
    /* Paragraphs from the PSP to the end of the moved transient part: the whole image. */
    __image_paras = __data_delta + (__stack_top + __transient_size + 15) / 16;

    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    /* (.got and its kin are empty in code without PIC.) */
    /DISCARD/ : { *(.fini_array* .dtors* .eh_frame* .note* .comment .gcc_except_table* .got .got.plt .igot.plt) }
}

/* Nothing that stays resident may use the transient part: only the jump
   at 0100h (.startup) leads into it. */
NOCROSSREFS_TO(.transient .text .rodata .data)
NOCROSSREFS_TO(.transient_data .text .rodata .data)

ASSERT(SIZEOF(.init_array) == 0, "a global needs a constructor: only constant-initialised globals are allowed")
ASSERT(__stack_top <= 0xFFF0, "constants, data, bss and stack exceed one 64 KiB segment")
ASSERT(__code_end <= 0x10000, "code exceeds one 64 KiB segment")
ASSERT(__data_lma + __stack_top + __transient_size <= 0x10000, "the start-up code above the stack lies beyond the reach of CS")
ASSERT(__bss_end - __data_end + STACK_SIZE >= __transient_size, "the start-up part would overlap its copy above the stack")
ASSERT(__transient_lma + __transient_size <= 0x10000, "POPHELP.COM is larger than a .COM file may be (65,280 bytes)")
