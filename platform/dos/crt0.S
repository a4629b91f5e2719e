// Start-up: takes the popup stack (which no popup uses yet), fits the memory
// block to the image, moves the start-up-only part above the stack, loads
// the data segment, clears the bss and calls startup_sequence().
//
// All of it but the jump at 0100h belongs to that part: it first runs where
// DOS loaded it, at the end of the file (__transient_lma), and goes on in the
// copy once the part is moved.  Until then, texts are addressed where they
// were loaded, and jumps are relative.
        .code16
        .section .startup, "ax"
        .globl  _start
_start:
        jmp     __transient_lma

        .section .transient.crt0, "ax"
crt0:
        // All that follows the check is 80386 code.  Until then only 8086
        // instructions: FLAGS bits 12-15 stay set on an 8086 or 8088 (and
        // 80186) and stay clear on an 80286 in real mode.
        pushf                           // the caller's flags, back afterwards
        xor     %ax, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xf000, %ax
        cmp     $0xf000, %ax
        je      old_cpu
        mov     $0xf000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        popf
        test    $0xf000, %ax
        jnz     cpu_ok
        jmp     no_cpu
old_cpu:
        popf
no_cpu: mov     $cpu_text - crt0 + __transient_lma, %dx // DS = CS = PSP here
        jmp     fail

cpu_ok:
        // DOS gave a .COM the largest free block, with the stack at its top
        // (or at FFFEh).  Fitting the block to the image (PSP, code, data,
        // bss, stack, start-up part) makes DOS write a block header just
        // above the image, where that stack may lie: so first take the
        // start-up stack, the popup stack (no popup uses it yet), inside the
        // image and clear of the part moved below.  The word at PSP:2 is the
        // block's end: too small a block stops here.
        mov     %cs, %ax
        add     $__image_paras, %ax
        jc      no_memory
        cmp     %ds:2, %ax
        ja      no_memory
        mov     %cs, %ax
        add     $__data_delta, %ax
        cli
        mov     %ax, %ss
        mov     $__start_stack_top, %sp
        sti
        mov     $__image_paras, %bx     // ES = PSP at entry
        mov     $0x4a, %ah
        int     $0x21
        jc      no_memory

        // The start-up-only part follows the data in the file, where the bss
        // goes: move it above the stack first.  Backwards, as the target lies higher.
        mov     $__transient_from, %si  // DS = ES = PSP
        mov     $__transient_to, %di
        mov     $__transient_size, %cx
        std
        rep movsb
        cld
        mov     $moved, %ax             // into the copy
        jmp     *%ax
moved:

        mov     %cs, %ax
        add     $__data_delta, %ax
        mov     %ax, %ds
        mov     %ax, %es
        movzwl  %sp, %esp               // ESP above 64 KiB would break 32-bit addressing

        // DOS does not clear memory: a previous run's values would remain.
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb

        calll   _Z16startup_sequencev
        mov     $0x4c00, %ax
        int     $0x21

no_memory:
        mov     $memory_text - crt0 + __transient_lma, %dx // DS = CS = PSP here
fail:   mov     $0x09, %ah
        int     $0x21
        mov     $0x4c01, %ax
        int     $0x21
memory_text:
        .ascii  "Not enough memory\r\n$"
cpu_text:
        .ascii  "PopHelp needs an 80386 or later\r\n$"

        .section .note.GNU-stack, "", @progbits
