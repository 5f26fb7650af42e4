// The directory search: _dos_findfirst and _dos_findnext.
//
// The folder part of the search path is resolved like any DOS path; its last name is the pattern.
// A pattern with wildcards is matched against the short name of every entry of the folder, taken
// in sorted order of the host names (see wildcards.cpp for DOS's rules); a pattern without
// wildcards is looked up as a name, as the resolver looks names up, so a long host name is found
// too. Either way the found entries are reported by their short names. Normal, read-only and
// archive entries always match; hidden, system and folder entries only when the search asks for
// all of their bits (_A_VOLID is ignored: there are no volume labels). "." and ".." are never
// reported.
//
// The matches are taken when the search begins: findfirst reports the first and keeps the rest in
// the layer, under a number written into `reserved`. DOS has no call that ends a search, so a
// program may simply abandon one: at most 64 searches are kept, and a new one drops the oldest.
// A findnext whose `reserved` names no live search answers "no more files".
#include "dos/dos_internal.h"

#include <dos.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <fcntl.h>

namespace win16::dos {
namespace {

namespace fs = std::filesystem;

constexpr size_t kLiveSearches = 64;
constexpr char kMagic[4] = {'P', 'L', 'F', 'S'};

struct Match {
    std::string shortName;
    EntryStatus status;
    std::string hostName;
};

struct Search {
    uint32_t id = 0;
    std::vector<Match> matches;
    size_t next = 0;
};

struct SearchState {
    std::deque<Search> live;
    uint32_t lastId = 0;
};

SearchState& State() {
    static SearchState state;
    return state;
}

bool Wanted(const EntryStatus& status, unsigned attrib) {
    unsigned guarded = status.attrib & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR);
    return (guarded & ~attrib) == 0;
}

void Report(const Match& match, find_t* found) {
    found->attrib = static_cast<char>(match.status.attrib);
    found->wr_time = match.status.time;
    found->wr_date = match.status.date;
    found->size = match.status.size;
    std::memset(found->name, 0, sizeof found->name);
    std::memcpy(found->name, match.shortName.data(),
                std::min(match.shortName.size(), sizeof found->name - 1));
}

void WriteId(find_t* found, uint32_t id) {
    std::memset(found->reserved, 0, sizeof found->reserved);
    std::memcpy(found->reserved, kMagic, sizeof kMagic);
    std::memcpy(found->reserved + sizeof kMagic, &id, sizeof id);
}

std::optional<uint32_t> ReadId(const find_t* found) {
    if (std::memcmp(found->reserved, kMagic, sizeof kMagic) != 0) return std::nullopt;
    uint32_t id = 0;
    std::memcpy(&id, found->reserved + sizeof kMagic, sizeof id);
    return id;
}

// The entries of a folder whose short names match a pattern with wildcards, each with a current
// status: what the folder's watch vouches for, what reading the folder took just now, and one
// status call for each of the rest. Empty with `stale` set when an entry's status shows an
// execute bit that the table does not know.
std::vector<Match> MatchTable(int fd, const FolderView& view, const FreshStatuses& fresh,
                              std::string_view pattern, unsigned attrib, bool& stale) {
    const auto& entries = view.table->Entries();
    Credentials credentials = OurCredentials(fd);
    KnownStatuses* known = view.known.get();
    if (known != nullptr) {
        // The read-only bits were decided for other credentials, or on a volume since remounted.
        if (!(known->credentials == credentials)) {
            known->entries.assign(entries.size(), KnownStatus{});
            known->credentials = credentials;
        }
        ForgetSweptStatuses(*known);
    }

    // A name without a dot becomes a program's ".EXE" name when it gains an execute bit; a
    // pattern that such a name could match looks at each of them to see that happen.
    bool programsMatter = PatternAllowsExtension(pattern, kProgramExtension.substr(1));
    DosPattern wanted(pattern);
    struct Looked {
        uint32_t index = 0;
        bool matched = false;
        KnownStatus status;
    };
    std::vector<Looked> looked;
    std::vector<size_t> asked; // the looked entries whose status the host is asked for
    for (uint32_t i = 0; i < entries.size(); ++i) {
        const FolderEntry& entry = entries[i];
        bool match = wanted.Matches(entry.shortName);
        if (!match && !(programsMatter && !entry.hostProgram &&
                        entry.hostName.find('.') == std::string::npos))
            continue;
        Looked& look = looked.emplace_back();
        look.index = i;
        look.matched = match;
        if (known != nullptr && known->entries[i].known)
            look.status = known->entries[i];
        else if (!fresh.empty() && fresh[entry.listed].known) {
            look.status = fresh[entry.listed];
            if (known != nullptr && look.status.vouchable) known->entries[i] = look.status;
        } else
            asked.push_back(looked.size() - 1);
    }

    InParts(asked.size(), [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            Looked& look = looked[asked[k]];
            const FolderEntry& entry = entries[look.index];
            struct stat status {};
            // An entry gone since the folder was read is no longer there to report.
            if (::fstatat(fd, entry.hostName.c_str(), &status, 0) == 0)
                look.status = SearchStatus(entry, status, credentials);
        }
    });
    CountEntryStatusCalls(asked.size());
    if (known != nullptr)
        for (size_t k : asked)
            if (looked[k].status.vouchable) known->entries[looked[k].index] = looked[k].status;

    std::vector<Match> matches;
    for (const Looked& look : looked) {
        if (!look.status.known) continue;
        const FolderEntry& entry = entries[look.index];
        if (entry.hostName.find('.') == std::string::npos &&
            look.status.hostProgram != entry.hostProgram) {
            stale = true;
            return {};
        }
        if (look.matched && Wanted(look.status.status, attrib))
            matches.push_back({entry.shortName, look.status.status, entry.hostName});
    }
    return matches;
}

// `watched` is set when the folder is kept by a watch.
std::vector<Match> MatchPattern(const fs::path& folder, std::string_view pattern, unsigned attrib,
                                bool& watched) {
    std::string path = folder.string();
    UniqueFd fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return {};
    for (int attempt = 0; attempt < 2; ++attempt) {
        FreshStatuses fresh;
        FolderView view = ViewFolder(path, fd.get(), &fresh);
        if (!view.table) return {};
        bool stale = false;
        auto matches = MatchTable(fd.get(), view, fresh, pattern, attrib, stale);
        watched = view.known != nullptr;
        if (!stale) return matches;
        ForgetFolder(path);
    }
    return {};
}

// The one entry that a name without wildcards means, looked up as the resolver looks names up.
std::vector<Match> MatchName(std::string_view path, unsigned attrib) {
    auto resolved = Resolve(path, Lookup::Existing);
    if (!resolved || resolved->names.empty()) return {};
    const std::string& hostName = resolved->names.back();
    auto status = StatusOf(resolved->host, hostName);
    if (!status || !Wanted(*status, attrib)) return {};
    // A host program named by its ".EXE" name is reported under that name.
    auto [folderPart, lastName] = SplitLastName(path);
    bool asProgram =
        lastName.find('.') != std::string::npos && hostName.find('.') == std::string::npos;
    auto view = ViewFolder(resolved->host.parent_path().string());
    if (!view.table) return {};
    if (!asProgram) {
        const FolderEntry* entry = view.table->Named(hostName);
        if (entry == nullptr) return {};
        return {{entry->shortName, *status, hostName}};
    }
    for (const auto& entry : view.table->Entries())
        if (entry.hostName == hostName && entry.program == asProgram)
            return {{entry.shortName, *status, hostName}};
    return {};
}

} // namespace

bool SearchHostNames(uint32_t search, std::vector<std::string>& names) {
    for (const Search& live : State().live) {
        if (live.id != search) continue;
        names.clear();
        names.reserve(live.matches.size());
        for (const Match& match : live.matches) names.push_back(match.hostName);
        return true;
    }
    return false;
}

} // namespace win16::dos

using namespace win16::dos;

unsigned _dos_findfirst(const char* path, unsigned attrib, struct find_t* found) {
    if (path == nullptr || found == nullptr) return DOSERR_PATH_NOT_FOUND;
    WriteId(found, 0);
    NoteSearch(0, {}, 0); // a new search: nothing stays opened ahead for the last one
    auto [folderPart, pattern] = SplitLastName(path);
    auto folder = Resolve(folderPart, Lookup::Existing);
    std::error_code ec;
    if (!folder || !std::filesystem::is_directory(folder->host, ec)) return DOSERR_PATH_NOT_FOUND;
    if (pattern.empty() || pattern == "." || pattern == "..") return DOSERR_FILE_NOT_FOUND;

    bool watched = false;
    std::vector<Match> matches = HasWildcards(pattern)
                                     ? MatchPattern(folder->host, pattern, attrib, watched)
                                     : MatchName(path, attrib);
    if (matches.empty()) return DOSERR_FILE_NOT_FOUND;
    Report(matches.front(), found);
    if (matches.size() == 1) return 0;

    auto& state = State();
    if (state.live.size() >= kLiveSearches) state.live.pop_front();
    uint32_t id = ++state.lastId;
    if (id == 0) id = ++state.lastId; // 0 marks a search that has nothing left
    size_t count = matches.size();
    state.live.push_back({id, std::move(matches), 1});
    WriteId(found, id);
    // Its files may be read next, one after the other.
    NoteSearch(id, watched ? folder->host.string() : std::string(), count);
    return 0;
}

unsigned _dos_findnext(struct find_t* found) {
    if (found == nullptr) return DOSERR_NO_MORE_FILES;
    auto id = ReadId(found);
    auto& live = State().live;
    auto it = live.begin();
    while (it != live.end() && (!id || it->id != *id)) ++it;
    if (it == live.end()) return DOSERR_NO_MORE_FILES;
    Report(it->matches[it->next++], found);
    if (it->next == it->matches.size()) {
        live.erase(it);
        WriteId(found, 0);
    }
    return 0;
}
