// Simulated DOS: its data segment (InDOS, current PSP, list of lists), DTA,
// break checking, the memory control block chain, keep-resident and free.
#include "platform/sim/internal.h"
#include "docs/docs.h"
#include "resident/resident.h"

static std::vector<uint16_t> psp_slots_at;   // where DOS's data keeps the current PSP
static bool umbs_present, umbs_linked;       // sim_add_copy_high
static uint16_t current_psp;                 // when no slot holds it
static far_ptr dta;
static uint8_t break_flag;

constexpr uint16_t ENV_PARAS = 0x10;
constexpr uint16_t PROG_PARAS = SIM_DATA_DELTA + 0x1000;   // code + a 64 KiB data segment
constexpr uint16_t COPY_PARAS = 1 + ENV_PARAS + 1 + PROG_PARAS;

static void put_mcb(uint16_t seg, char kind, uint16_t owner, uint16_t paras) {
    poke_byte(seg, 0, (uint8_t)kind);
    poke_word(seg, 1, owner);
    poke_word(seg, 3, paras);
}

// A PSP as DOS builds it: INT 20h at 0, top of memory at 2, environment at 2Ch.
static void put_psp(uint16_t psp, uint16_t env) {
    poke_word(psp, 0x00, 0x20CD);
    poke_word(psp, 0x02, SIM_MEM_TOP);
    poke_word(psp, 0x2C, env);
    const char vars[] = "COMSPEC=C:\\COMMAND.COM";
    far_write(env, 0, vars, sizeof vars);       // then a second zero
}

void sim_reset_process() {
    psp_slots_at = {SIM_PSP_SLOT_OFF};
    poke_word(SIM_DOS_SEG, SIM_LOL_OFF - 2, SIM_FIRST_MCB);
    // DOS's block, our environment and program, the rest free.
    uint16_t env_mcb = SIM_PSP - 2 - ENV_PARAS;
    uint16_t end = SIM_PSP + PROG_PARAS;
    put_mcb(SIM_FIRST_MCB, 'M', 0x0008, (uint16_t)(env_mcb - SIM_FIRST_MCB - 1));
    put_mcb(env_mcb, 'M', SIM_PSP, ENV_PARAS);
    put_mcb(SIM_PSP - 1, 'M', SIM_PSP, PROG_PARAS);
    put_mcb(end, 'Z', 0, (uint16_t)(SIM_MEM_TOP - end - 1));
    put_psp(SIM_PSP, (uint16_t)(env_mcb + 1));
    dos_set_psp(SIM_PSP);
    dta = far_ptr{0x0080, SIM_PSP};
    break_flag = 0;
    umbs_present = umbs_linked = false;
    sim_dos_major = 5;
    sim_dos_minor = 0;
    sim_last_error = dos_error{};
}

// ---------------------------------------------------------------- DOS's data
far_ptr dos_indos() { return far_ptr{SIM_INDOS_OFF, SIM_DOS_SEG}; }
far_ptr dos_list_of_lists() { return far_ptr{SIM_LOL_OFF, SIM_DOS_SEG}; }
void sim_set_indos(uint8_t value) { poke_byte(SIM_DOS_SEG, SIM_INDOS_OFF, value); }

uint8_t sim_dos_major, sim_dos_minor;
uint16_t dos_version() { return (uint16_t)(sim_dos_minor << 8 | sim_dos_major); }

// DOS's record of the last error: what the program's failing call left, and
// what 5D0Ah puts back (DOS 3.1 on; older DOSes know neither call).
dos_error sim_last_error;
void dos_get_error(dos_error *e) {
    if (sim_dos_major < 3) sim_fatal("59h on a DOS before 3.0");
    *e = sim_last_error;
    e->si = e->ds = e->reserved = e->computer = e->psp = 0;
}
void dos_set_error(const dos_error *e) {
    if (sim_dos_major < 3 || (sim_dos_major == 3 && sim_dos_minor < 10)) sim_fatal("5D0Ah before DOS 3.1");
    sim_last_error = *e;
}
uint8_t sim_crit_flag_off() { return sim_dos_major >= 3 ? SIM_INDOS_OFF - 1 : SIM_INDOS_OFF + 1; }
void sim_set_crit_error(uint8_t value) { poke_byte(SIM_DOS_SEG, sim_crit_flag_off(), value); }

void dos_set_psp(uint16_t seg) {
    current_psp = seg;
    for (uint16_t off : psp_slots_at) poke_word(SIM_DOS_SEG, off, seg);
}

// A program may write DOS's slot directly; the first slot is what DOS uses.
uint16_t sim_get_current_psp() {
    return psp_slots_at.empty() ? current_psp : peek_word(SIM_DOS_SEG, psp_slots_at[0]);
}
uint16_t sim_current_psp() { return sim_get_current_psp(); }

void sim_set_psp_slots(std::initializer_list<uint16_t> offsets) {
    uint16_t psp = sim_get_current_psp();
    for (uint16_t off : psp_slots_at) poke_word(SIM_DOS_SEG, off, 0);
    psp_slots_at.assign(offsets);
    dos_set_psp(psp);
}

far_ptr get_dta() { return dta; }
void set_dta(far_ptr d) { dta = d; }
far_ptr sim_dta() { return dta; }
uint8_t dos_get_break() { return break_flag; }
void dos_set_break(uint8_t on) { break_flag = on ? 1 : 0; }
uint8_t sim_break() { return break_flag; }

// ---------------------------------------------------------------- memory blocks
std::vector<sim_mcb> sim_mcb_chain() {
    std::vector<sim_mcb> chain;
    uint16_t seg = SIM_FIRST_MCB;
    for (int guard = 0; guard < 4096; guard++) {
        char kind = (char)peek_byte(seg, 0);
        if (kind != 'M' && kind != 'Z') break;
        uint16_t paras = peek_word(seg, 3);
        chain.push_back(sim_mcb{seg, kind, peek_word(seg, 1), paras});
        if (kind == 'Z') break;
        seg = (uint16_t)(seg + paras + 1);
    }
    return chain;
}

// 31h: our program block shrinks to paras; what lies beyond becomes free.
void dos_keep(uint16_t paras) {
    uint16_t mcb = SIM_PSP - 1;
    char kind = (char)peek_byte(mcb, 0);
    uint16_t size = peek_word(mcb, 3);
    if (paras < size) {
        uint16_t rest = (uint16_t)(SIM_PSP + paras);
        put_mcb(mcb, 'M', SIM_PSP, paras);
        put_mcb(rest, kind, 0, (uint16_t)(size - paras - 1));
    }
    sim_kept_paras = paras;
    sim_leave(sim_end::kept);
}

// 49h: the block becomes free (DOS joins free blocks only when it allocates).
void dos_free(uint16_t seg) {
    uint16_t mcb = (uint16_t)(seg - 1);
    char kind = (char)peek_byte(mcb, 0);
    if (kind == 'M' || kind == 'Z') poke_word(mcb, 1, 0);
}

// ---------------------------------------------------------------- other copies
// A copy's environment and program blocks from env_mcb on, its data segment
// at the same distance from its PSP as ours, holding record and flag.
static uint16_t place_copy(uint16_t env_mcb, const char *record, uint16_t suspended_flag) {
    uint16_t psp = (uint16_t)(env_mcb + ENV_PARAS + 2);
    put_mcb(env_mcb, 'M', psp, ENV_PARAS);
    put_mcb((uint16_t)(psp - 1), 'M', psp, PROG_PARAS);
    put_psp(psp, (uint16_t)(env_mcb + 1));
    uint16_t ds = (uint16_t)(psp + SIM_DATA_DELTA);
    uint16_t rec = data_offset(config_record), flag = data_offset(&suspended);
    // (both 0 while the tests link without those parts of the program)
    if (rec != flag && flag + 2 > rec && flag < rec + CONFIG_SIZE) sim_fatal("sim_add_copy: record and flag overlap");
    far_write(ds, rec, record, CONFIG_SIZE);
    poke_word(ds, flag, suspended_flag);
    return psp;
}

// A copy loaded earlier: carved from the end of DOS's first block, so it
// lies before our blocks.
uint16_t sim_add_copy(const char *record, uint16_t suspended_flag) {
    uint16_t dos_size = peek_word(SIM_FIRST_MCB, 3);
    if (dos_size < COPY_PARAS + 0x10) sim_fatal("sim_add_copy: no room for another copy");
    poke_word(SIM_FIRST_MCB, 3, (uint16_t)(dos_size - COPY_PARAS));
    return place_copy((uint16_t)(SIM_FIRST_MCB + dos_size + 1 - COPY_PARAS), record, suspended_flag);
}

// A copy loaded later: carved from the start of the free block after ours.
uint16_t sim_add_copy_after(const char *record, uint16_t suspended_flag) {
    uint16_t mcb = (uint16_t)(SIM_PSP + peek_word(SIM_PSP - 1, 3));
    char kind = (char)peek_byte(mcb, 0);
    uint16_t size = peek_word(mcb, 3);
    if ((kind != 'M' && kind != 'Z') || peek_word(mcb, 1) != 0 || size < COPY_PARAS + 1)
        sim_fatal("sim_add_copy_after: no free room after our program");
    put_mcb((uint16_t)(mcb + COPY_PARAS), kind, 0, (uint16_t)(size - COPY_PARAS));
    return place_copy(mcb, record, suspended_flag);
}

// ---------------------------------------------------------------- upper memory
// As DOS 5 lays it out: the last block of conventional memory ends below
// 9FFFh, where a block of DOS's spans the adapters' memory up to the first
// upper memory block; that last conventional block is "Z" while the upper
// memory is not linked into the chain, "M" while it is.
constexpr uint16_t UMB_LINK = 0x9FFF, UMB_FIRST = 0xC000, UMB_END = 0xE000;

static uint16_t last_low_block() {
    uint16_t seg = SIM_FIRST_MCB;
    while (seg + peek_word(seg, 3) + 1 < UMB_LINK) seg = (uint16_t)(seg + peek_word(seg, 3) + 1);
    return seg;
}

int16_t dos_umb_linked() { return umbs_present ? (int16_t)umbs_linked : -1; }

void dos_link_umbs(uint16_t on) {
    if (!umbs_present) return;
    umbs_linked = on;
    poke_byte(last_low_block(), 0, on ? 'M' : 'Z');
}

bool sim_umbs_linked() { return umbs_linked; }

uint16_t sim_add_copy_high(const char *record, uint16_t suspended_flag) {
    uint16_t last = last_low_block();
    if (umbs_present || last + peek_word(last, 3) + 1 != SIM_MEM_TOP)
        sim_fatal("sim_add_copy_high: conventional memory is not as sim_reset left it");
    poke_word(last, 3, (uint16_t)(peek_word(last, 3) - 1));
    put_mcb(UMB_LINK, 'M', 0x0008, (uint16_t)(UMB_FIRST - UMB_LINK - 1));
    uint16_t psp = place_copy(UMB_FIRST, record, suspended_flag);
    uint16_t rest = (uint16_t)(UMB_FIRST + COPY_PARAS);
    put_mcb(rest, 'Z', 0, (uint16_t)(UMB_END - rest - 1));
    umbs_present = true;
    umbs_linked = false;
    return psp;
}

uint16_t sim_copy_suspended(uint16_t psp) {
    return peek_word((uint16_t)(psp + SIM_DATA_DELTA), data_offset(&suspended));
}
