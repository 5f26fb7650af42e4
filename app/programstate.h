// The program's start state in one place: start-up, the program tests and the fuzz drivers all
// begin from it, so that none of them has to know every record and flag that the program keeps.
#pragma once

// Puts every record and flag of the program back to its value at the start of a run: the
// settings and the configuration file's name, poll and mail state (with the system menu's Poll now
// and Clear/Show commands, where the menu exists), the header list, the network poll and the
// clients' records, the window's geometry and placement flags, the header view's scrolling, the
// alarm, the WAVBase table, the scan path, and the poll driver's end of message polls. What the
// program holds stays as it is: the instance, windows, menu, fixed buffers, loaded libraries,
// pictures and thunks, which their own procedures make and free.
void ResetProgramState();
