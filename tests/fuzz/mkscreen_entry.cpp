// mkscreen's own main, under another name, for the fuzz target and its
// replay: the target runs it as the command line would.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#define main mkscreen_main
#include "tools/mkscreen/mkscreen.cpp"
