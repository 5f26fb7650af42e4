// What the program offers the test harness: a JSON snapshot of its state for the script's "dump"
// action. The callback answers the JSON text, its strings in the system's code page (controls
// escaped); the harness writes it as UTF-8. It is called only when a script asks for it.
#pragma once

typedef const char* (*HARNESSDUMPFN)(void);
void WINAPI RegisterHarnessDump(HARNESSDUMPFN dump);

// The header list that the program shows now, for the journal: `count` entries, each a sender and
// a subject in the code page (a program that shows no list reports 0). The event "headers" is
// written only when the list differs from the one reported before, so a program may report it
// each time it draws the list.
void WINAPI JournalShownHeaders(int count, const char* const* senders, const char* const* subjects);
