// A few threads for the status calls of a large folder: the host answers each in a microsecond or
// two, and the ten thousand of a large folder one after the other would hold up a poll.
#include "dos/dos_internal.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace win16::dos {
namespace {

// One more thread for each kParallelFrom entries, up to kStatusWorkers: a thread costs some
// tens of microseconds to start, a thousand status calls a millisecond or two.
constexpr size_t kParallelFrom = 1024;
constexpr unsigned kStatusWorkers = 8;

} // namespace

void InParts(size_t count, const std::function<void(size_t from, size_t to)>& work) {
    if (count < kParallelFrom) {
        work(0, count);
        return;
    }
    unsigned workers =
        std::min({kStatusWorkers, std::max(1u, std::thread::hardware_concurrency()),
                  static_cast<unsigned>(std::max<size_t>(2, count / kParallelFrom))});
    if (workers < 2) {
        work(0, count);
        return;
    }
    size_t chunk = (count + workers - 1) / workers;
    std::vector<std::jthread> threads;
    size_t from = chunk; // this thread takes the first part
    try {
        for (; from < count; from += chunk)
            threads.emplace_back(work, from, std::min(count, from + chunk));
    } catch (const std::system_error&) {
        work(from, count); // no more threads to be had: the rest here
    }
    work(0, std::min(chunk, count));
}

} // namespace win16::dos
