// The search for a program as the system would start it: where the name says, or along the
// current, Windows, system and program directories and the PATH.
#pragma once

#include <windows.h>

// Whether the program `name` exists. A name without a "." is tried with ".EXE", ".COM", ".PIF"
// and ".BAT" in this order.
BOOL FindProgram(LPCSTR name);
