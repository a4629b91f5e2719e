// POPCFG's host main, under another name, for the fuzz target and its
// replay: the target runs it as the command line would.
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#define main popcfg_main
#include "tools/popcfg/host_main.cpp"
