// The shell's state and its configuration file. The form of the file is described with the
// harness contract in docs/architecture.md:
//
//     preferred = 0
//     default = 1
//     [server 1]
//     name = FS1
//     connection = 3
//     object = 1234A
//     sys = sys1
#include "netware/shell.h"

#include "kernel/real_memory.h"
#include "netware/shell_state.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace win16::netware {
namespace fs = std::filesystem;

// Built on the first call and shared from then on by the configuration here and the services.
// Loading assigns into this same object, so references to it stay valid while its contents change.
ShellState& State() {
    static ShellState state;
    return state;
}

namespace {

// The result is a view into the caller's text, not a copy. A carriage return is stripped at the
// end only, so files with CRLF line ends read the same.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The whole text must be digits of the base: "12x" fails because parsing stops before the x, and a
// sign or a "0x" prefix fails too. On failure `*value` is left untouched.
bool ParseNumber(std::string_view text, int base, uint32_t limit, uint32_t* value) {
    uint32_t parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty() || parsed > limit)
        return false;
    *value = parsed;
    return true;
}

// Fills `state` line by line, so a failure leaves it half filled and the caller must discard it. A
// repeated key overwrites the earlier value, and a repeated section goes on with the same slot.
bool ParseFile(const fs::path& file, ShellState* state, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        *error = "cannot read " + file.string();
        return false;
    }
    fs::path folder = file.parent_path();
    // Null until the first section header; only up to there are `preferred` and `default`
    // accepted.
    Server* server = nullptr;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        auto fail = [&](const std::string& why) {
            *error = file.string() + ", line " + std::to_string(number) + ": " + why;
            return false;
        };
        std::string_view text = Trim(line);
        if (text.empty() || text.front() == '#' || text.front() == ';') continue;
        if (text.front() == '[') {
            uint32_t id = 0;
            // The prefix is 8 characters and the bracket one more: "[server 1]" has 10, so
            // substr(8, 1) gives "1". The tests before it guarantee at least 9 characters, so the
            // subtraction cannot wrap. Zero passes the limit and is refused separately.
            if (!text.starts_with("[server ") || text.back() != ']' ||
                !ParseNumber(Trim(text.substr(8, text.size() - 9)), 10, kConnections, &id) ||
                id == 0)
                return fail("expected [server 1] to [server 8]");
            server = &state->servers[id - 1];
            server->attached = true;
            continue;
        }
        // The first equals sign splits the line, so a value may hold others.
        auto equals = text.find('=');
        if (equals == std::string_view::npos) return fail("expected KEY = VALUE");
        std::string_view key = Trim(text.substr(0, equals));
        std::string_view value = Trim(text.substr(equals + 1));
        uint32_t number32 = 0;
        if (server == nullptr) {
            if (key != "preferred" && key != "default") return fail("unknown key");
            if (!ParseNumber(value, 10, kConnections, &number32))
                return fail("a connection ID is 0 to 8");
            (key == "preferred" ? state->preferred : state->defaultId) =
                static_cast<uint8_t>(number32);
        } else if (key == "name") {
            // The strict bound leaves the last byte of the 48-byte table entry for the NUL.
            if (value.empty() || value.size() >= kTableEntryBytes)
                return fail("a server name has 1 to 47 characters");
            server->name = value;
        } else if (key == "connection") {
            if (!ParseNumber(value, 10, 255, &number32))
                return fail("a connection number is 0 to 255");
            server->connection = static_cast<uint8_t>(number32);
        } else if (key == "object") {
            // Hexadecimal without a prefix: "1234A" gives 74570.
            if (!ParseNumber(value, 16, 0xFFFFFFFF, &number32))
                return fail("an object ID is a hexadecimal number");
            server->objectId = number32;
        } else if (key == "sys") {
            fs::path sys(value);
            // A relative folder counts from the configuration file's place, not from the process's
            // working directory.
            server->sysFolder = sys.is_absolute() ? sys : folder / sys;
        } else {
            return fail("unknown key");
        }
    }
    // Checked only after the last line, since a name may stand anywhere in its section.
    for (int i = 0; i < kConnections; ++i)
        if (state->servers[i].attached && state->servers[i].name.empty()) {
            *error = file.string() + ": server " + std::to_string(i + 1) + " has no name";
            return false;
        }
    return true;
}

} // namespace

// The shell keeps its table in conventional memory, where real-mode callers read it too.
void WriteServerTable() {
    uint8_t* table = kernel::ConventionalBytes(kernel::kNetWareShellSegment * 16u, kTableBytes);
    // Zeroing first removes old names and supplies each new name's terminator; slots without a
    // server stay empty.
    std::fill_n(table, kTableBytes, 0);
    for (int i = 0; i < kConnections; ++i) {
        const Server& server = State().servers[i];
        // Server 3 starts at offset 96. The copy has no bound of its own and relies on the length
        // check in ParseFile.
        if (server.attached) std::copy(server.name.begin(), server.name.end(), table + i * 48);
    }
}

// The table selector is kept, since callers may already hold it and the table stays where it is.
void ClearShell() {
    State().servers = {};
    State().preferred = 0;
    State().defaultId = 0;
    WriteServerTable();
}

bool LoadShellConfiguration(const fs::path& file, std::string* error) {
    ShellState parsed;
    // Without this the assignment below would reset the selector to 0, and the next protected-mode
    // call would make another.
    parsed.tableSelector = State().tableSelector;
    if (!ParseFile(file, &parsed, error)) {
        ClearShell();
        return false;
    }
    State() = std::move(parsed);
    // Must follow the assignment, because the table is written from State().
    WriteServerTable();
    return true;
}

void InitShell() {
    // Writes an empty table even when no configuration is named.
    ClearShell();
    const char* file = std::getenv("POSTLET_NETWARE");
    if (file == nullptr || *file == 0) return;
    std::string error;
    if (!LoadShellConfiguration(file, &error))
        std::fprintf(stderr, "POSTLET_NETWARE: %s; the workstation has no connections\n",
                     error.c_str());
}

std::optional<fs::path> SysVolumeFolder(std::string_view name) {
    const Server* server = nullptr;
    if (name.empty()) {
        server = CurrentServer();
    } else {
        // The loop runs on after a match, so of two attached servers with the same name the higher
        // slot is taken.
        for (const Server& candidate : State().servers)
            if (candidate.attached && EqualIgnoringAsciiCase(candidate.name, name))
                server = &candidate;
    }
    // An attached server with connection number 0 has no reachable volume, even when a folder is
    // configured.
    if (server == nullptr || server->connection == 0 || server->sysFolder.empty())
        return std::nullopt;
    return server->sysFolder;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z alone, whatever the locale; other bytes must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const Server* CurrentServer() {
    const ShellState& state = State();
    // A nonzero preferred ID rules out the default even when its slot is unattached: preferred 2
    // with slot 2 empty gives null, though default 1 is attached.
    int id = state.preferred != 0 ? state.preferred : state.defaultId;
    if (id < 1 || id > kConnections || !state.servers[id - 1].attached) return nullptr;
    return &state.servers[id - 1];
}

} // namespace win16::netware
