#include "gdi/kept_lookups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

namespace win16::gdi {
namespace {

constexpr std::string_view kHeader = "postlet-fonts 1";
// A kept file larger than this is not ours; it is ignored (and replaced by the next answer).
constexpr size_t kMaxFileBytes = 1 << 20;
// How long before fontconfig read its files a change to one must lie for its stamp to be trusted:
// more than the coarsest clock of a file system in use (FAT's two seconds).
constexpr int64_t kSettledNs = 3'000'000'000;

// What fontconfig reads from the environment: its own settings, the locale that chooses the
// default language, and the folders its user configuration and fonts are found in.
constexpr const char* kEnvironment[] = {"FONTCONFIG_FILE",
                                        "FONTCONFIG_PATH",
                                        "FONTCONFIG_SYSROOT",
                                        "FC_LANG",
                                        "FC_PRGNAME",
                                        "LC_ALL",
                                        "LC_CTYPE",
                                        "LC_MESSAGES",
                                        "LANG",
                                        "LANGUAGE",
                                        "HOME",
                                        "XDG_CONFIG_HOME",
                                        "XDG_DATA_HOME",
                                        "XDG_CACHE_HOME",
                                        "XDG_DATA_DIRS"};

struct Stamp {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0, changed = 0; // nanoseconds
    bool operator==(const Stamp&) const = default;
};

struct Kept {
    std::string environment; // the "env" lines, as this process would write them
    std::map<std::string, Stamp> stamps;
    std::map<std::string, std::string, std::less<>> answers;
};

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

Stamp StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Stamp{};
    return Stamp{true,
                 static_cast<uint64_t>(info.st_dev),
                 static_cast<uint64_t>(info.st_ino),
                 static_cast<uint64_t>(info.st_size),
                 Nanoseconds(info.st_mtim),
                 Nanoseconds(info.st_ctim)};
}

bool OneLine(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

// The environment lines; none when a value cannot stand on one line (it is then never kept).
std::optional<std::string> EnvironmentLines() {
    std::string lines;
    for (const char* name : kEnvironment) {
        const char* value = std::getenv(name);
        if (value == nullptr) {
            lines.append("unset ").append(name).append("\n");
            continue;
        }
        if (!OneLine(value)) return std::nullopt;
        lines.append("env ").append(name).append("=").append(value).append("\n");
    }
    return lines;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char chunk[16384];
    while (true) {
        ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || bytes.size() + static_cast<size_t>(got) > kMaxFileBytes) {
            ::close(fd);
            if (got == 0) return bytes;
            return std::nullopt;
        }
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

// Takes the next space-separated field off the front of `text`.
std::string_view Field(std::string_view& text) {
    size_t end = text.find(' ');
    std::string_view field = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return field;
}

template <typename N> bool Number(std::string_view& text, N& value) {
    std::string_view field = Field(text);
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

// The kept file as it stands, or none when it is missing or not a file of ours.
std::optional<Kept> Parse(std::string_view bytes) {
    if (bytes.substr(0, kHeader.size() + 1) != std::string(kHeader) + "\n") return std::nullopt;
    bytes.remove_prefix(kHeader.size() + 1);
    Kept kept;
    while (!bytes.empty()) {
        size_t newline = bytes.find('\n');
        if (newline == std::string_view::npos) return std::nullopt; // cut short
        std::string_view line = bytes.substr(0, newline);
        bytes.remove_prefix(newline + 1);
        std::string_view rest = line;
        std::string_view kind = Field(rest);
        if (kind == "env" || kind == "unset") {
            kept.environment.append(line).append("\n");
        } else if (kind == "stamp") {
            Stamp s;
            s.exists = true;
            if (!Number(rest, s.device) || !Number(rest, s.inode) || !Number(rest, s.size) ||
                !Number(rest, s.modified) || !Number(rest, s.changed) || rest.empty())
                return std::nullopt;
            kept.stamps[std::string(rest)] = s;
        } else if (kind == "missing") {
            if (rest.empty()) return std::nullopt;
            kept.stamps[std::string(rest)] = Stamp{};
        } else if (kind == "answer") {
            size_t tab = rest.find('\t');
            if (tab == std::string_view::npos || tab == 0) return std::nullopt;
            kept.answers[std::string(rest.substr(0, tab))] = std::string(rest.substr(tab + 1));
        } else {
            return std::nullopt;
        }
    }
    return kept;
}

// The kept file, when it was written for this environment and every path it depends on is as it
// was then.
std::optional<Kept> ReadValid(const std::filesystem::path& file) {
    auto bytes = ReadSmallFile(file);
    if (!bytes) return std::nullopt;
    auto kept = Parse(*bytes);
    auto environment = EnvironmentLines();
    if (!kept || !environment || kept->environment != *environment) return std::nullopt;
    for (const auto& [path, stamp] : kept->stamps)
        if (StampOf(path) != stamp) return std::nullopt;
    return kept;
}

std::string Serialize(const Kept& kept) {
    std::string text(kHeader);
    text += '\n';
    text += kept.environment;
    for (const auto& [path, s] : kept.stamps) {
        if (!s.exists) {
            text.append("missing ").append(path).append("\n");
            continue;
        }
        text.append("stamp ")
            .append(std::to_string(s.device))
            .append(" ")
            .append(std::to_string(s.inode))
            .append(" ")
            .append(std::to_string(s.size))
            .append(" ")
            .append(std::to_string(s.modified))
            .append(" ")
            .append(std::to_string(s.changed))
            .append(" ")
            .append(path)
            .append("\n");
    }
    for (const auto& [question, answer] : kept.answers)
        text.append("answer ").append(question).append("\t").append(answer).append("\n");
    return text;
}

// Replaces the file through a new one beside it, so that a reader sees the old answers or the
// new, never a part.
bool WriteReplacing(const std::filesystem::path& file, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return false;
    std::string temporary = file.string() + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    std::string_view rest = text;
    bool written = true;
    while (written && !rest.empty()) {
        ssize_t put = ::write(fd, rest.data(), rest.size());
        if (put < 0 && errno == EINTR) continue;
        written = put > 0;
        if (written) rest.remove_prefix(static_cast<size_t>(put));
    }
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The answers of the current burst of lookups; none before its first question.
std::optional<Kept>& Burst() {
    static std::optional<Kept> burst;
    return burst;
}

} // namespace

int64_t RealTimeNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::optional<std::filesystem::path> KeptLookupsFile() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') return std::filesystem::path(cache) / "postlet/fonts";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".cache/postlet/fonts";
    return std::nullopt;
}

std::optional<std::string> KeptAnswer(const std::filesystem::path& file,
                                      std::string_view question) {
    auto kept = ReadValid(file);
    if (!kept) return std::nullopt;
    auto it = kept->answers.find(question);
    if (it == kept->answers.end()) return std::nullopt;
    return it->second;
}

bool KeepAnswer(const std::filesystem::path& file, std::string_view question,
                std::string_view answer, const std::vector<std::string>& dependsOn,
                int64_t readSinceNs) {
    auto environment = EnvironmentLines();
    if (!environment || question.empty() || !OneLine(question) ||
        question.find('\t') != std::string_view::npos || !OneLine(answer))
        return false;
    Kept kept = ReadValid(file).value_or(Kept{});
    kept.environment = *environment;
    for (const std::string& path : std::set<std::string>(dependsOn.begin(), dependsOn.end())) {
        // A path must be absolute to mean the same to the next process, and sit on one line.
        if (path.empty() || path[0] != '/' || !OneLine(path)) return false;
        Stamp stamp = StampOf(path);
        if (stamp.exists && stamp.changed > readSinceNs - kSettledNs) return false;
        kept.stamps[path] = stamp;
    }
    kept.answers[std::string(question)] = std::string(answer);
    return WriteReplacing(file, Serialize(kept));
}

std::optional<std::string> KeptAnswerNow(std::string_view question) {
    auto file = KeptLookupsFile();
    if (!file) return std::nullopt;
    auto& burst = Burst();
    if (!burst) burst = ReadValid(*file).value_or(Kept{});
    auto it = burst->answers.find(question);
    if (it == burst->answers.end()) return std::nullopt;
    return it->second;
}

bool KeepAnswerNow(std::string_view question, std::string_view answer,
                   const std::vector<std::string>& dependsOn, int64_t readSinceNs) {
    auto file = KeptLookupsFile();
    if (!file || !KeepAnswer(*file, question, answer, dependsOn, readSinceNs)) return false;
    if (auto& burst = Burst()) burst->answers[std::string(question)] = std::string(answer);
    return true;
}

void ForgetKeptAnswers() {
    Burst().reset();
}

} // namespace win16::gdi
