/* Layout of POPHELP.COM: code at PSP:0100 with CS = PSP; constants, data,
   bss and the 2048-byte stack in a segment of their own, DS = SS = ES =
   PSP + __data_delta, stored in the file right after the code. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 2048;

SECTIONS
{
    .text 0x100 : AT(0x100) {
        KEEP(*(.startup))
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
        . = ALIGN(16);
        __stack_bottom = .;
        . += STACK_SIZE;
        __stack_top = .;
    }
    /* Paragraphs from the PSP to the top of the stack: the whole image. */
    __image_paras = __data_delta + __stack_top / 16;

    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    /DISCARD/ : { *(.fini_array* .dtors* .eh_frame* .note* .comment .gcc_except_table*) }
}

ASSERT(SIZEOF(.init_array) == 0, "a global needs a constructor: only constant-initialised globals are allowed")
ASSERT(__stack_top <= 0xFFF0, "constants, data, bss and stack exceed one 64 KiB segment")
ASSERT(__code_end <= 0x10000, "code exceeds one 64 KiB segment")
ASSERT(__data_lma + __data_end <= 0x10000, "POPHELP.COM is larger than a .COM file may be (65,280 bytes)")
