// The record of the main program's procedures for the dialogs; empty until the program's start
// state fills it.
#include "common/programcalls.h"

PROGRAMCALLS Program = {};
