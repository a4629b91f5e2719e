// The help-set checker: what it found in one help set.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct helpcheck_result {
    std::vector<std::string> reports;   // "FILE:LINE: what is wrong", in reading order
    int warnings = 0;                   // of them "FILE:LINE: warning: ...", which may be meant
    int documents = 0;                  // documents read
    int links = 0;                      // links followed
};

// Checks the help set whose root is the host directory root (absolute),
// with the link marks open and close (0, 0: those POPHELP.COM ships with).
// Runs on the simulated PC: resets it, and leaves it with C: mapped to root.
helpcheck_result check_help_set(const std::string &root, uint8_t open = 0, uint8_t close = 0);
