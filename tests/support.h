// Small helpers shared by the host tests: scratch help sets and screen dumps.
#pragma once
#include "platform/sim/sim.h"
#include <string>

// A new empty host directory under the build's scratch area.
std::string temp_dir();
// Writes bytes to dir/name (name may hold '/' for a subdirectory, created as needed).
void write_file(const std::string &dir, const std::string &name, const std::string &bytes);
// Power on the simulated PC with drive C: mapped to root and C:\dir current.
void boot_with(const std::string &root, const std::string &dir = "");
// The 25 rows of the screen, one per line, for failure messages.
std::string screen_dump(uint16_t seg = 0xB800);
// The message of the box standing on the screen (row 12, between the frame
// and " -- HIT ANY KEY TO CONTINUE"), or "" when no box is shown.
std::string box_message();
