// What the entry point remembers for the rest of the program.
#pragma once

#include <windows.h>

extern HINSTANCE ProgramInstance; // the running program's instance handle
extern char HelpFile[128];        // POSTLET.HLP beside the program file
