// What the files of the simulated PC share among themselves (not for tests).
#pragma once
#include "platform/sim/sim.h"

// The simulated machine's fixed addresses.
constexpr uint16_t SIM_PSP = 0x6000;          // where DOS loaded the program
constexpr uint16_t SIM_DATA_DELTA = 0x0800;   // DS = PSP + this
constexpr uint16_t SIM_DOS_SEG = 0x00B2;      // DOS's data segment (InDOS at :0001)
constexpr uint16_t SIM_INDOS_OFF = 0x0001;
constexpr uint16_t SIM_PSP_SLOT_OFF = 0x0010; // where DOS keeps the current PSP
constexpr uint16_t SIM_LOL_OFF = 0x0026;      // list of lists; first MCB word at -2
constexpr uint16_t SIM_FIRST_MCB = 0x016F;
constexpr uint16_t SIM_DEV_SEG = 0x0070;      // device drivers' segment (fake headers)
constexpr uint16_t SIM_MEM_TOP = 0xA000;      // end of conventional memory
constexpr uint16_t SIM_BIOS_SEG = 0xF000;     // default vectors point here
constexpr uint16_t SIM_BIOS_VEC_OFF = 0xE000; // default vector n at F000:E000 + 8n
constexpr uint16_t SIM_FOREIGN_SEG = 0xE000;  // other programs' handlers

inline uint32_t sim_linear(uint16_t seg, uint16_t off) { return (uint32_t)seg * 16 + off; }

// Registers handed to and returned from a simulated interrupt.
struct sim_regs {
    uint16_t ax, bx, cx, dx, si, di, bp, es;
    bool carry, zero;
};
inline uint8_t sim_ah(const sim_regs &r) { return (uint8_t)(r.ax >> 8); }

// interrupts.cpp: run whatever vector num holds, as an INT instruction would.
void sim_int(uint8_t num, sim_regs &r);
void sim_irq(uint8_t irq);       // a hardware interrupt request: IRQ 0 timer, 1 keyboard
void sim_irq_serve_pending();    // serves waiting requests that may now be served
void sim_pic_eoi();              // non-specific end of interrupt
void sim_pic_command(uint8_t value);   // a write to port 20h
uint8_t sim_pic_read();                // a read of port 20h
void sim_reset_pic();
uint8_t sim_crit_flag_off();     // where DOS's critical-error flag is, for the DOS version
void sim_reset_vectors();
uint8_t sim_pressed_char();      // the character sim_press gives the BIOS
// bios.cpp: the services behind the default BIOS vectors.
void sim_bios_service(uint8_t num, sim_regs &r);
void sim_reset_bios();
void sim_advance_ticks(uint32_t n);
// dos_process.cpp
void sim_reset_process();
uint16_t sim_get_current_psp();
// dos_drives.cpp / dos_files.cpp
void sim_reset_drives();
void sim_reset_files();
struct sim_path {
    int drive;                    // 0 = A:
    std::vector<std::string> dirs;   // upper-case components below the root
};
bool sim_parse_path(const char *path, sim_path &out);       // false: bad drive or ".." past root
bool sim_host_lookup(const sim_path &p, std::string &host, bool &is_dir);
// faults.cpp: true when this call must fail (after any critical error it raises).
struct sim_fault_hit { bool fail; bool short_write; uint16_t written; };
sim_fault_hit sim_fault_check(sim_op op);
void sim_raise_crit(uint16_t ax, uint16_t di, uint16_t dev_attr);
// dos_drives.cpp: true (after the critical error) when drive has no medium.
bool sim_medium_missing(int drive);
void sim_reset_faults();
void sim_dos_service(uint8_t num, sim_regs &r);   // DOS's own INT 24h / 28h ...
// memory.cpp, ports.cpp
void sim_reset_memory();
void sim_reset_ports();
// run.cpp: 4Ch and 31h end the program and return from sim_run.
[[noreturn]] void sim_leave(sim_end how);
interrupted sim_interrupted();   // CS and SS of the code running now
uint16_t sim_set_ss(uint16_t ss);   // returns the SS before
bool sim_irq_stacks_on();
constexpr uint16_t SIM_IRQ_STACK_SEG = 0x0570;   // the switcher's stacks
