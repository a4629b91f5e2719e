// Host file names behind the DOS names of a help set, for reports.
#pragma once
#include <string>
#include <vector>

// The absolute form of a host directory; false when it is none.
bool host_root(const std::string &dir, std::string &absolute);

// The file that DOS name `name` opened from directory `dos_dir` ("C:\" or
// "C:\SUB") names on the host, relative to root ("SUB/DOC.TXT"): the name
// itself, else the three-letter subdirectory.  "" when neither is a file.
std::string host_file(const std::string &root, const std::string &dos_dir, const std::string &name);

// Every regular file below root, relative to it, sorted.
std::vector<std::string> all_files(const std::string &root);

// The DOS directory text of a host directory relative to root ("" -> "C:\").
std::string dos_dir_of(const std::string &relative_dir);
