// Short names: the 8.3 name under which DOS programs see each host entry.
//
// A host name that is a valid 8.3 name (1 to 8 name characters, optionally a dot and 1 to 3
// extension characters, no second dot, only characters DOS allows in names: ASCII letters and
// digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~) is shown in upper case. Any other name, and every
// dot-file, gets an alias: up to 4 characters of the name part (the name without its leading dots,
// up to its last dot), "~", 3 upper-case hex digits of a hash of the full host name, then "." and
// up to 3 characters of the last extension, if any. In both parts letters are upper-cased, blanks
// and dots are dropped, and every other character that DOS does not allow (each non-ASCII
// character counted once) becomes "_"; so "postlet-demo.mbox" becomes "POST~XXX.MBO".
//
// A host program, a file with an execute bit and no extension ("claws-mail"), is seen twice: under
// its own name and under that name with ".EXE" added ("CLAW~XXX.EXE"; "mutt" as "MUTT.EXE"), both
// naming the same host file, so that a DOS program finds it as a program. The ".EXE" name is left
// out when a real file of that name (in any case) is beside it.
//
// Within one folder every short name is unique. Entries are taken in sorted order of their host
// names: first each valid 8.3 name claims its upper-case form (when two differ only in case, the
// later one is treated like a long name), then each other entry takes its alias; an alias that is
// already taken moves to the next hash value. The alias of a name is therefore stable as long as
// no colliding name appears before it in the folder.
#include "dos/dos_internal.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace win16::dos {
namespace {

constexpr unsigned kAliasValues = 0x1000; // 3 hex digits

bool IsNameChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= 'a' && c <= 'z') return true;
    if (c >= '0' && c <= '9') return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool AllNameChars(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsNameChar(static_cast<unsigned char>(c)); });
}

std::string ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Upper(c);
    return out;
}

// Up to `limit` characters of a name part, as an alias uses them.
std::string AliasPart(std::string_view text, size_t limit) {
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= limit) break;
        if (c == ' ' || c == '.') continue;
        if (c >= 0x80 && c < 0xC0) continue; // a continuation byte of a non-ASCII character
        out += IsNameChar(c) ? Upper(static_cast<char>(c)) : '_';
    }
    return out;
}

uint32_t Hash(std::string_view text) {
    uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// The prefix and extension that all aliases of a host name share.
std::pair<std::string, std::string> AliasParts(std::string_view hostName) {
    std::string_view name = hostName;
    while (name.starts_with('.')) name.remove_prefix(1);
    auto dot = name.rfind('.');
    std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    return {AliasPart(base, 4), AliasPart(ext, 3)};
}

std::string MakeAlias(const std::pair<std::string, std::string>& parts, unsigned value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string alias = parts.first + "~";
    alias += kHex[(value >> 8) & 0xF];
    alias += kHex[(value >> 4) & 0xF];
    alias += kHex[value & 0xF];
    if (!parts.second.empty()) alias += "." + parts.second;
    return alias;
}

unsigned FirstAliasValue(std::string_view hostName) {
    uint32_t h = Hash(hostName);
    return (h ^ (h >> 12) ^ (h >> 24)) & (kAliasValues - 1);
}

// Whether `a` sorts before `b` by the names they are seen under, without making those names.
bool SeenBefore(const FolderEntry& a, const FolderEntry& b) {
    if (!a.program && !b.program) return a.hostName < b.hostName; // byte by byte, as below
    auto at = [](const FolderEntry& entry, size_t i) -> int {
        if (i < entry.hostName.size()) return static_cast<unsigned char>(entry.hostName[i]);
        i -= entry.hostName.size();
        if (entry.program && i < kProgramExtension.size())
            return static_cast<unsigned char>(kProgramExtension[i]);
        return -1;
    };
    for (size_t i = 0;; ++i) {
        int x = at(a, i);
        int y = at(b, i);
        if (x != y) return x < y;
        if (x < 0) return false;
    }
}

} // namespace

bool IsValidShortName(std::string_view name) {
    auto dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    if (base.empty() || base.size() > 8 || !AllNameChars(base)) return false;
    if (dot == std::string_view::npos) return true;
    std::string_view ext = name.substr(dot + 1);
    return !ext.empty() && ext.size() <= 3 && AllNameChars(ext);
}

std::string CanonicalShortName(std::string_view name) {
    // DOS ignores a dot that ends a name: "MAIL." is the file MAIL.
    if (name.size() > 1 && name.back() == '.' && name.find('.') == name.size() - 1)
        name.remove_suffix(1);
    if (!IsValidShortName(name)) return {};
    return ToUpper(name);
}

std::string ShortAlias(std::string_view hostName, unsigned salt) {
    return MakeAlias(AliasParts(hostName), (FirstAliasValue(hostName) + salt) % kAliasValues);
}

bool IsHostProgramStatus(std::string_view hostName, const struct stat& status) {
    if (hostName.empty() || hostName.find('.') != std::string_view::npos) return false;
    return S_ISREG(status.st_mode) && (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

void AssignShortNames(std::vector<FolderEntry>& entries) {
    // A host program is also seen with ".EXE", unless a real file already has that name.
    std::unordered_set<std::string> upperNames;
    if (std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.hostProgram; }))
        for (const auto& entry : entries) upperNames.insert(ToUpper(entry.hostName));
    for (size_t i = 0, hostEntries = entries.size(); i < hostEntries; ++i) {
        if (!entries[i].hostProgram) continue;
        if (!upperNames.contains(ToUpper(entries[i].hostName) + std::string(kProgramExtension))) {
            FolderEntry program = entries[i];
            program.program = true;
            entries.push_back(std::move(program));
        }
    }
    auto seen = [](const FolderEntry& entry) {
        return entry.program ? entry.hostName + std::string(kProgramExtension) : entry.hostName;
    };
    // The entries are sorted through their places, and moved once: moving each entry, with its
    // two strings, at every step of the sort costs a large folder more than the comparisons.
    std::vector<uint32_t> order(entries.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&entries](uint32_t a, uint32_t b) { return SeenBefore(entries[a], entries[b]); });
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (uint32_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);

    std::unordered_set<std::string> taken;
    taken.reserve(entries.size());
    for (auto& entry : entries) {
        bool valid =
            entry.program ? IsValidShortName(seen(entry)) : IsValidShortName(entry.hostName);
        if (!valid) continue;
        std::string upper = entry.program ? ToUpper(seen(entry)) : ToUpper(entry.hostName);
        if (taken.insert(upper).second) entry.shortName = std::move(upper);
    }

    // How many aliases each prefix and extension has handed out: once all values are gone, the
    // remaining entries keep their first alias rather than searching in vain.
    std::unordered_map<std::string, unsigned> used;
    for (auto& entry : entries) {
        if (!entry.shortName.empty()) continue;
        std::string name = seen(entry);
        auto parts = AliasParts(name);
        unsigned first = FirstAliasValue(name);
        unsigned& count = used[parts.first + "." + parts.second];
        entry.shortName = MakeAlias(parts, first);
        if (count >= kAliasValues) continue;
        for (unsigned salt = 0; salt < kAliasValues; ++salt) {
            std::string alias = MakeAlias(parts, (first + salt) % kAliasValues);
            if (taken.insert(alias).second) {
                entry.shortName = std::move(alias);
                ++count;
                break;
            }
        }
    }
}

} // namespace win16::dos
