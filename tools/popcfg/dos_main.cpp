// POPCFG.COM: the command tail from the PSP, then popcfg_run.
#include "tools/popcfg/popcfg.h"
#include "platform/platform.h"

void startup_sequence() {
    static char tail[TAIL_SIZE];
    uint16_t n = peek_byte(psp_seg(), 0x80);
    if (n > TAIL_SIZE - 1) n = TAIL_SIZE - 1;
    far_read(psp_seg(), 0x81, tail, n);
    tail[n] = 0;
    dos_exit(popcfg_run(tail));
}
