// What the program offers the test harness: a JSON snapshot of its state for the script's "dump"
// action. The callback answers the JSON text, its strings in the system's code page (controls
// escaped); the harness writes it as UTF-8. It is called only when a script asks for it.
#pragma once

typedef const char* (*HARNESSDUMPFN)(void);
void WINAPI RegisterHarnessDump(HARNESSDUMPFN dump);
