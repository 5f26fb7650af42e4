// The journal keeps its last 1024 lines in memory for the script's "until", so until that many
// are written each journaled run keeps a little more memory than it frees, and libFuzzer then
// runs a leak check after every input. The targets whose runs journal fill the kept lines once
// at start, so that their runs are balanced from the first and a real leak still shows.
#pragma once

#include "harness/journal.h"

namespace journal_warmup {

inline void FillKeptLines() {
    for (int i = 0; i < 1100; ++i) win16::harness::Journal("fuzz", {{"warmup", i}});
}

} // namespace journal_warmup
