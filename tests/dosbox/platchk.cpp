// Exercises every operation of platform/dos/ against real DOS and BIOS and
// prints one "name value" line for each result; test_platform.py compares.
// Run from C:\ with CHECK.DAT ("0123456789"), OUT.DAT, SUB\, LONGNAME.DAT
// ("8.3 name"), LONGSUBD\X.TXT ("x"), and "A B.TXT", A.B.TXT and
// LONGFILENAME.TXT, which DOS lists under made-up short names.
#include "platform/platform.h"

extern "C" char __data_delta[];          // from the linker script

// One line of output is built here and printed at once. fill is the next free index, and both
// report functions set it back to 0 first.
static char line[80];
static int16_t fill;

// Stops at index 70 without an error, so a long name loses its end and leaves room for digits
// after it.
static void put(const char *s) {
    while (*s && fill < 70) line[fill++] = *s++;
}

// Writes the highest digit first and drops bits above the digits asked for: with 2 digits, 0x12CD
// gives "CD".
static void hex(uint32_t v, int digits) {
    for (int i = digits - 1; i >= 0; i--) line[fill++] = "0123456789ABCDEF"[(v >> (4 * i)) & 15];
}

static void report(const char *name, uint32_t v, int digits = 4) {
    fill = 0;
    put(name);
    put(" ");
    hex(v, digits);
    line[fill++] = '\r';
    line[fill++] = '\n';
    line[fill] = '$';
    dos_print(line);
}

// The closing "$" goes through put too, so name and text together may have at most 64 characters;
// beyond that dos_print would find no end.
static void report_text(const char *name, const char *text) {
    fill = 0;
    put(name);
    put(" [");
    put(text);
    put("]\r\n$");
    dos_print(line);
}

static uint16_t current_psp() {         // 62h: only for checking 50h
    uint16_t ax, bx;
    asm volatile("int $0x21" : "=a"(ax), "=b"(bx) : "a"((uint16_t)0x6200));
    return bx;
}

static uint16_t flags() {
    uint16_t f;
    asm volatile("pushfw; popw %0" : "=r"(f));
    return f;
}

static void stuff_key(uint16_t key) {   // 16h/05h: a key into the BIOS buffer
    uint16_t ax;
    asm volatile("int $0x16" : "=a"(ax) : "a"((uint16_t)0x0500), "c"(key));
}

// Carry is not looked at, so a failed call returns DOS's error code in place of a segment. BX is
// an output because DOS puts the largest free block there on failure.
static uint16_t dos_alloc(uint16_t paras) {   // 48h: only for checking 49h
    uint16_t ax, bx;
    asm volatile("int $0x21" : "=a"(ax), "=b"(bx) : "a"((uint16_t)0x4800), "b"(paras) : "cc");
    return ax;
}

static char buf[64];
static uint16_t probe = 0x1234;

static void files() {
    int16_t h = dos_open("CHECK.DAT", OPEN_READ);
    // Handles 0 to 4 are the standard ones DOS opens for a program, so a file gets 5 or higher.
    report("open-ok", h > 4);
    // Bit 7 of the device information is set for a character device: 0000 here, 0080 for NUL
    // below.
    report("devinfo-file", dos_device_info(h) & 0x80);
    report("read", dos_read(h, buf, 4));
    buf[4] = 0;
    report_text("read-text", buf);
    // CHECK.DAT has ten bytes and four are read, so this asks for 64 and gets 6; the next read
    // gets 0.
    report("read-rest", dos_read(h, buf, 64));
    report("read-eof", dos_read(h, buf, 64));
    report("close", dos_close(h));
    report("close-again", dos_close(h));
    report("read-closed", (uint16_t)dos_read(h, buf, 4));
    report("open-missing", (uint16_t)dos_open("NOSUCH.DAT", OPEN_READ));
    // Opening for writing does not create a file, so a missing name has to fail here as well.
    report("open-write-missing", (uint16_t)dos_open("NEW.DAT", OPEN_WRITE));
    h = dos_open("OUT.DAT", OPEN_WRITE);
    report("write", dos_write(h, "written", 7));
    report("read-writeonly", (uint16_t)dos_read(h, buf, 4));
    dos_close(h);
    h = dos_open("NUL", OPEN_WRITE);
    report("devinfo-nul", dos_device_info(h) & 0x80);
    dos_close(h);
    report("devinfo-bad", dos_device_info(99));
}

// What DOS makes of a name that is not written as it lies in the directory:
// lower case, parts longer than 8.3 (each cut to 8 and 3), trailing blanks.
// Each open tells which file it found by its first bytes.
static void open_as(const char *name, const char *path) {
    int16_t h = dos_open(path, OPEN_READ);
    buf[0] = 0;
    if (h > 4) {
        int16_t n = dos_read(h, buf, 4);
        // An empty file or a failed read gives "[]", which differs from the "[-]" of a failed
        // open.
        buf[n > 0 ? n : 0] = 0;
        dos_close(h);
    } else {
        buf[0] = '-';
        buf[1] = 0;
    }
    report_text(name, buf);
}

static void names() {
    open_as("name-lower", "check.dat");
    open_as("name-long", "LONGNAMEISLONG.DAT");
    open_as("name-long-ext", "CHECK.DATA");
    open_as("name-long-both", "longnamexyz.datum");
    open_as("name-blank", "CHECK.DAT ");
    open_as("name-blanks-in-dir", "LONGSUBD \\X.TXT");
    open_as("name-long-dir", "LONGSUBDIRECTORY\\X.TXT");
    open_as("name-host-blank", "A B.TXT");     // files whose own names are not 8.3
    open_as("name-host-dots", "A.B.TXT");
    open_as("name-host-long", "LONGFILENAME.TXT");
    report("chdir-long", dos_chdir("longsubdirectory"));
    dos_get_cwd(buf);
    report_text("cwd-long", buf);
    // The names that follow are relative, so each directory check has to end in the root.
    dos_chdir("\\");
    report("chdir-blank", dos_chdir("SUB "));
    dos_get_cwd(buf);
    report_text("cwd-blank", buf);
    dos_chdir("\\");
}

static void dirs() {
    report("drive", dos_get_drive(), 2);
    // Drives count from 0 for A, so 25 is Z and 2 is C. C has to be current again before SUB is
    // looked up.
    dos_select_drive(25);
    report("drive-z", dos_get_drive(), 2);
    dos_select_drive(2);
    report("chdir-sub", dos_chdir("SUB"));
    dos_get_cwd(buf);
    report_text("cwd", buf);
    report("chdir-missing", dos_chdir("NOPE"));
    report("chdir-root", dos_chdir("\\"));
    report("cwd-ok", dos_get_cwd(buf));
    report_text("cwd-root", buf);
}

static void process() {
    uint16_t psp = psp_seg();
    // A PSP starts with the INT 20h instruction, bytes CD 20, which read as the word 20CD.
    report("psp-int20", peek_word(psp, 0));
    // The linker symbol's address is itself the number wanted; nothing is stored there to read.
    report("delta", (uint16_t)(data_seg() - psp) == (uint16_t)(uintptr_t)__data_delta);
    far_ptr indos = dos_indos();
    report("indos", peek_byte(indos.seg, indos.off), 2);
    far_ptr lol = dos_list_of_lists();
    // The word just before the list of lists holds the first memory block's segment, and byte 0 of
    // that block is its kind, "M" or "Z".
    report("first-mcb", peek_byte(peek_word(lol.seg, lol.off - 2), 0), 2);
    dos_set_psp(psp + 1);               // no output until it is back: handles live in the PSP
    bool moved = current_psp() == psp + 1;
    dos_set_psp(psp);
    report("psp-set", moved);
    report("psp-back", current_psp() == psp);

    far_ptr dta = get_dta();
    report("dta-at-load", dta.seg == psp && dta.off == 0x80);
    set_dta(far_ptr{data_offset(buf), data_seg()});
    far_ptr now = get_dta();
    report("dta-set", now.seg == data_seg() && now.off == data_offset(buf));
    set_dta(dta);

    far_ptr old = dos_get_vector(0x60);
    dos_set_vector(0x60, far_ptr{0x1234, 0x5678});
    // Vector 60h lies at 0000:0180, offset first and segment at 0182. The line below therefore
    // shows 56781234.
    report("vector-peek", peek_word(0, 0x60 * 4 + 2) == 0x5678 && peek_word(0, 0x60 * 4) == 0x1234);
    far_ptr got = dos_get_vector(0x60);
    report("vector", (uint32_t)got.seg << 16 | got.off, 8);
    dos_set_vector(0x60, old);

    uint8_t brk = dos_get_break();
    dos_set_break(1);
    report("break-on", dos_get_break(), 2);
    dos_set_break(0);
    report("break-off", dos_get_break(), 2);
    dos_set_break(brk);

    uint16_t block = dos_alloc(16);
    dos_free(block);
    // Getting the same segment again shows that the first block was really given back.
    report("free", dos_alloc(16) == block);
    dos_free(block);
    dos_idle();
}

static void memory() {
    report("data-offset", peek_word(data_seg(), data_offset(&probe)));
    poke_word(data_seg(), data_offset(&probe), 0xBEEF);
    report("poke-word", probe);
    poke_byte(data_seg(), data_offset(&probe), 0x11);
    report("poke-byte", probe);
    report("peek-byte", peek_byte(data_seg(), data_offset(&probe) + 1), 2);
    far_write(0xB800, 3998, "Z\x4e", 2);
    report("far-write", peek_word(0xB800, 3998));
    char back[3] = {0, 0, 0};
    far_read(data_seg(), data_offset("far text"), back, 2);
    report_text("far-read", back);
    // find_bytes: one bit per case, the first case the lowest.
    static const struct { const char *text, *pat; } finds[] = {
        {"a help text on expanded memory here", "expanded"},   // 1: within
        {"expanded memory", "EXPANDED"},                       // 1: at the start, either case
        {"the end: Memory", "memory"},                         // 1: at the very end
        {"expande xpanded expandex", "expanded"},              // 0: near misses
        {"xy", "xyz"},                                         // 0: shorter than the text sought
        {"abc", "c"},                                          // 1: one byte, the last
        {"abc", "d"},                                          // 0
        {"aaab", "aab"},                                       // 1: a step not past a start
        {"dddad dad", "dad"},                                  // 1: the last byte also earlier
        {"[x]", "{X}"},                                        // 1: bit 5 alone decides
    };
    uint16_t found = 0;
    uint8_t steps[256];
    for (uint16_t i = 0; i < sizeof finds / sizeof finds[0]; i++) {
        const char *t = finds[i].text, *q = finds[i].pat;
        uint16_t n = 0, m = 0;
        while (t[n]) n++;
        while (q[m]) m++;
        uint16_t end = find_bytes((const uint8_t *)t, n, q, m, steps);
        if (end < n) found |= (uint16_t)(1u << i);
        if (i == 8) report("find-bytes-end", end);      // the first of two: "dad" at 2 ends at 4
    }
    report("find-bytes", found);
    report("es-kept", [] { uint16_t es, ds; asm("mov %%es,%0; mov %%ds,%1" : "=r"(es), "=r"(ds)); return es == ds; }());
}

static void ports_and_bios() {
    uint8_t mask = port_in(0x21);
    port_out(0x21, mask ^ 0x80);
    report("port", port_in(0x21) == (mask ^ 0x80));
    port_out(0x21, mask);
    irq_off();
    report("irq-off", flags() & 0x200);
    irq_on();
    report("irq-on", flags() & 0x200);

    report("video-mode", bios_video_mode(), 2);
    uint16_t row, col, shape;
    bios_cursor_move(5, 10);
    bios_cursor_shape(0x0F00);
    bios_cursor_read(&row, &col, &shape);
    report("cursor", (uint32_t)row << 16 | col, 8);
    report("cursor-shape", shape);
    bios_cursor_shape(0x0607);
    uint16_t ega = bios_ega_info();
    report("ega", (ega >> 8) <= 1 && (ega & 0xff) <= 3);
    report("equipment-video", (bios_equipment() >> 4) & 3, 1);
    report("bda-seg", peek_byte(BDA_SEG, BDA(video_mode)), 2);       // video mode again, from the BIOS data

    uint16_t key = 0;
    report("key-none", bios_key_waiting(&key));
    stuff_key(0x1e61);
    report("key-waiting", bios_key_waiting(&key));
    report("key-peeked", key);
    report("key-read", bios_read_key());
    uint32_t t0 = bios_ticks(), t1 = t0;
    for (uint32_t n = 0; n < 10000000 && t1 == t0; n++) t1 = bios_ticks();
    report("ticks-advance", t1 > t0 && t1 - t0 < 3);
}

void startup_sequence() {
    files();
    names();
    dirs();
    process();
    memory();
    ports_and_bios();
    report("end", 0);
    dos_exit(7);
}
