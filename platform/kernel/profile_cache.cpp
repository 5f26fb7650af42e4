#include "kernel/profile_cache.h"

#include "kernel/profile_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace win16::kernel {
namespace {

// More than the coarsest clock of a file system in use (FAT's two seconds).
constexpr std::chrono::nanoseconds kSettleTime = std::chrono::seconds(3);
// A program reads a few profile files: its own, WIN.INI's like, a library's.
constexpr size_t kKeptFiles = 8;

struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0, changed = 0; // nanoseconds
    bool operator==(const Stamp&) const = default;
};

struct Kept {
    std::filesystem::path file;
    Stamp stamp;
    std::shared_ptr<const IniDocument> document;
};

struct CacheState {
    std::vector<Kept> files; // the most recently read last
    std::chrono::nanoseconds settleTime = kSettleTime;
};

CacheState& State() {
    static CacheState state;
    return state;
}

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::shared_ptr<const IniDocument> Parsed(const std::filesystem::path& file) {
    FileRead read = ReadWholeFile(file);
    if (read.status != ReadStatus::Read) return std::make_shared<const IniDocument>();
    return std::make_shared<const IniDocument>(IniDocument::Parse(read.bytes));
}

} // namespace

std::shared_ptr<const IniDocument> ReadProfile(const std::filesystem::path& file) {
    auto& state = State();
    auto kept = std::find_if(state.files.begin(), state.files.end(),
                             [&](const Kept& k) { return k.file == file; });
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (kept != state.files.end()) state.files.erase(kept);
        return Parsed(file);
    }
    Stamp stamp{info.st_dev, info.st_ino, info.st_size, Nanoseconds(info.st_mtim),
                Nanoseconds(info.st_ctim)};
    if (kept != state.files.end() && kept->stamp == stamp) return kept->document;
    if (kept != state.files.end()) state.files.erase(kept);

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    auto document = Parsed(file);
    // The stamp was taken before the read, so the text read is at least as new as it: a write
    // after the stamp changes it, and the next call reads again.
    if (stamp.changed <= Nanoseconds(now) - state.settleTime.count()) {
        if (state.files.size() >= kKeptFiles) state.files.erase(state.files.begin());
        state.files.push_back(Kept{file, stamp, document});
    }
    return document;
}

void ForgetProfile(const std::filesystem::path& file) {
    auto& files = State().files;
    std::erase_if(files, [&](const Kept& k) { return k.file == file; });
}

void SetProfileSettleTime(std::chrono::nanoseconds time) {
    State().settleTime = time;
}

} // namespace win16::kernel
