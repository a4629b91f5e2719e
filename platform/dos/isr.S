// Interrupt entry points around the handler bodies of resident/: registers
// saved, our data segment and a stack of ours, chaining to saved vectors.
//
// Compiled code assumes SS = DS = ES.  An entry that arrives on someone
// else's stack (the application's, DOS's, the BIOS's) moves to ours at
// isr_sp: the top of the entry stack, or, while a popup runs, the point
// below which call_on_stack left that stack free.  An entry that arrives on
// one of our own stacks (nested in a popup) goes on there.
        .code16
        .text

        .globl  isr_ds
isr_ds: .word   0               // our DS, stored by isr_address before any vector points here

// An interrupt's frame: IP, CS, flags.
        .set    IRET_IP, 0
        .set    IRET_CS, 2
        .set    IRET_FLAGS, 4
        .set    FLAG_CF, 0x0001
        .set    FLAG_IF, 0x0200

// What ENTER leaves on the interrupted stack, from its SP up: ES, DS, then
// PUSHAL's EDI .. EAX (EAX at 32), then the interrupt's frame.
        .set    SAVED_EAX, 32

// The BIOS's tick count: the low word of the dword at 0040:006C.
        .set    BDA_SEG, 0x40
        .set    BDA_TICKS, 0x6C

// struct interrupted (platform.h), word by word.
        .set    CALLER_CS, 0
        .set    CALLER_SS, 2
        .set    CALLER_FLAGS, 4
        .set    CALLER_TICK, 6

// Every register on the interrupted stack, our DS and ES, direction up, then
// our stack; the interrupted SS and ESP go on top of it.  Keeps AX, SI, DI, BP.
.macro ENTER
        pushal
        pushw   %ds
        pushw   %es
        movw    %cs:isr_ds, %ds
        movw    %cs:isr_ds, %es
        cld
        movw    %ss, %dx
        movl    %esp, %ecx
        movw    %ds, %bx
        cmpw    %bx, %dx
        je      1f
        movw    %bx, %ss        // the interrupt cleared IF: SS and ESP change together
        movzwl  isr_sp, %esp
1:      pushl   %edx
        pushl   %ecx
.endm

// Back to the interrupted stack, which holds the saved registers.
.macro LEAVE_STACK
        popl    %ecx
        popl    %edx
        cli
        movw    %dx, %ss
        movl    %ecx, %esp
.endm

.macro RESTORE
        popw    %es
        popw    %ds
        popal
.endm

// Calls the far pointer vec as an interrupt: flags, return address, then a
// far return into the saved handler.  No register or flag is changed on the
// way in, so the saved handler sees exactly what we were given.
.macro CHAIN vec
        pushfw
        pushw   %cs
        pushw   $.Lback\@
        JUMP    \vec
.Lback\@:
.endm

// Goes on to the far pointer vec with the stack, registers and flags as they
// are: two words pushed (no flags change) are filled with it, and a far
// return takes it.
.macro JUMP vec
        pushw   $\vec           // replaced by the handler's segment
        pushw   $\vec           // replaced by its offset
        jmp     chain_common
.endm

// chain_common's frame above its saved BP: the two words JUMP pushed.
        .set    CHAIN_OFF, 2    // the vector's address, replaced by its offset
        .set    CHAIN_SEG, 4    // replaced by its segment

chain_common:
        pushw   %bp
        movw    %sp, %bp
        pushw   %ds
        pushw   %bx
        movw    %cs:isr_ds, %ds
        movw    CHAIN_OFF(%bp), %bx
        pushw   (%bx)
        popw    CHAIN_OFF(%bp)
        pushw   2(%bx)
        popw    CHAIN_SEG(%bp)
        popw    %bx
        popw    %ds
        popw    %bp
        lret

// INT 09h: the body says whether the key goes on to the saved handler.
isr_key:
        ENTER
        calll   _Z11key_handlerv
        LEAVE_STACK
        testw   %ax, %ax
        RESTORE
        jz      1f
        CHAIN   old_int09
1:      iret

// INT 08h: notes what the timer interrupted (SS; CS and flags from the
// interrupt's frame: with IF clear, another handler called us) and the
// tick count it came at, then goes on to the saved handler.
        .set    TIMER_FRAME, 4  // the interrupt's frame, above the saved BP and DS

isr_timer:
        pushw   %ds
        pushw   %bp
        movw    %sp, %bp
        movw    %cs:isr_ds, %ds
        movw    %ss, timer_caller+CALLER_SS
        pushw   TIMER_FRAME+IRET_CS(%bp)
        popw    timer_caller+CALLER_CS
        pushw   TIMER_FRAME+IRET_FLAGS(%bp)
        popw    timer_caller+CALLER_FLAGS
        pushw   %es
        pushw   $BDA_SEG
        popw    %es
        pushw   %es:BDA_TICKS
        popw    timer_caller+CALLER_TICK
        popw    %es
        popw    %bp
        popw    %ds
        JUMP    old_int08

// INT 15h: function 4Fh, the keyboard intercept, comes with each scan code
// in AL and carry set; a handler that clears the carry swallows the key.
// Every other function, and a key that is not ours, goes on to the saved
// handler with the caller's flags.
isr_kbint:
        pushfw
        cmpb    $0x4F, %ah
        jne     .Lkb_pass       // (ENTER has local labels of its own)
        ENTER
        calll   _Z13kbint_handlert
        LEAVE_STACK
        testw   %ax, %ax
        RESTORE
        jnz     .Lkb_pass
        popfw
        pushw   %bp
        movw    %sp, %bp
        andw    $~FLAG_CF, 2+IRET_FLAGS(%bp)    // above BP
        popw    %bp
        iret
.Lkb_pass:
        popfw
        JUMP    old_int15

// INT 1Ch and INT 28h: the saved handler first, on the stack we came on.
isr_tick:
        CHAIN   old_int1c
        ENTER
        calll   _Z12tick_handlerv
        LEAVE_STACK
        RESTORE
        iret

isr_idle:
        CHAIN   old_int28
        ENTER
        calll   _Z12idle_handlerv
        LEAVE_STACK
        RESTORE
        iret

// INT 24h during a popup: the body records the error; its AL, as AX, goes back to DOS.
// Compiled code takes its first three arguments in EAX, EDX, ECX
// (-mregparm=3), the rest on the stack, which the callee pops (-mrtd).
isr_crit:
        ENTER
        pushl   %esi            // si
        movl    %ebp, %ecx      // bp
        movl    %edi, %edx      // di; ax is in EAX
        calll   _Z12crit_handlertttt
        LEAVE_STACK
        movw    %sp, %bp
        movzbw  %al, %ax
        movw    %ax, SAVED_EAX(%bp)
        RESTORE
        iret

// INT 1Bh and INT 23h during a popup: Ctrl-Break and Ctrl-C are dropped.
isr_brk:
        iret

// INT 10h and INT 13h: count the calls in progress.  The counters change in
// one instruction each, with interrupts off.  The saved handler gets the
// flags exactly as the caller's interrupt left them, pushed and in the
// register: the count goes up between a pushf and a popf.
.macro COUNT op, counter
        pushw   %ds
        movw    %cs:isr_ds, %ds
        \op     \counter
        popw    %ds
.endm

isr_video:
        pushfw
        COUNT   incw, video_busy
        popfw
        CHAIN   old_int10
        COUNT   decw, video_busy
        iret

// The disk status comes back in the flags (the carry above all): the caller
// gets the flags the saved handler returned, but with its own interrupt
// flag, for a handler that returns with IRET gives back the IF it was called
// with, which inside our interrupt is clear.
        .set    DISK_FLAGS, 2   // above the saved BP: the handler's flags
        .set    DISK_FRAME, 4   // then the caller's interrupt frame

isr_disk:
        pushfw
        COUNT   incw, disk_busy
        popfw
        CHAIN   old_int13
        pushfw                  // the handler's flags
        COUNT   decw, disk_busy
        pushw   %bp
        movw    %sp, %bp
        pushw   %ax
        movw    DISK_FRAME+IRET_FLAGS(%bp), %ax   // the caller's
        xorw    DISK_FLAGS(%bp), %ax
        andw    $FLAG_IF, %ax
        xorw    %ax, DISK_FLAGS(%bp)    // the handler's flags with the caller's IF
        popw    %ax
        popw    %bp
        popfw
        lret    $2

        .section .rodata
        .balign 2
        .globl  isr_entries
isr_entries:                    // in the order of enum class isr
        .word   isr_key, isr_tick, isr_idle, isr_disk, isr_video, isr_crit, isr_brk, isr_timer
        .word   isr_kbint

        .section .data
        .balign 2
        .globl  isr_sp
isr_sp: .word   isr_stack_top

        .section .bss
        .balign 2
        .globl  timer_caller
timer_caller:                   // struct interrupted: CS, SS, flags, tick
        .space  8

        .section .bss
        .balign 2
        .globl  isr_stack, isr_stack_top
isr_stack:                      // deepest use measured: 44 bytes (an INT 24h
        .space  128             // entry with keys arriving in it)
isr_stack_top:

        .section .note.GNU-stack, "", @progbits
