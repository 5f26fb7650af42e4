// The program's state as the test harness's "dump" action writes it: one line of JSON.
#pragma once

// The snapshot, in a buffer of this module that stays valid until the next call.
const char* HarnessDump();
