#include "harness/journal.h"

#include "harness/clock.h"
#include "kernel/codepage.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>

namespace win16::harness {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != stdout) std::fclose(f);
    }
};

constexpr size_t kKeptLines = 1024;

struct JournalState {
    std::unique_ptr<std::FILE, FileCloser> file;
    std::function<void(const std::string&)> observer;
    std::deque<std::string> recent; // the last kKeptLines lines, the newest at the back
    uint64_t sequence = 0;          // the number of the newest line
};

JournalState& State() {
    static JournalState state;
    return state;
}

// A byte of code page text outside ASCII: the UTF-8 of the character shown, or an escape for a
// control (C1 ones too), so that every line stays valid JSON that reads as the screen does.
void AppendNonAscii(std::string& out, unsigned char c) {
    char32_t u = kernel::AnsiToUnicode(c);
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(u));
        out += esc;
    } else {
        kernel::AppendUtf8(out, u);
    }
}

} // namespace

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c >= 0x20 && c < 0x7F)
                out += static_cast<char>(c);
            else
                AppendNonAscii(out, c);
        }
    }
    out += '"';
    return out;
}

std::string JsonFromAnsi(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    for (unsigned char c : json) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            AppendNonAscii(out, c);
    }
    return out;
}

void OpenJournal() {
    const char* name = std::getenv("POSTLET_JOURNAL");
    if (name == nullptr || *name == '\0') return;
    std::string_view n = name;
    if (n == "-" || n == "stdout") {
        State().file.reset(stdout);
        return;
    }
    State().file.reset(std::fopen(name, "a"));
    if (!State().file) std::fprintf(stderr, "postlet: cannot open journal %s\n", name);
}

void CloseJournal() {
    State().file.reset();
}

void SetJournalObserver(std::function<void(const std::string&)> observer) {
    State().observer = std::move(observer);
}

} // namespace win16::harness

// The journal is one of the services of the loaded libraries, and the layer's own parts write
// it through the same call.
namespace win16::service {

void Journal(std::string_view event, std::initializer_list<JournalField> fields) {
    using namespace harness;
    auto& state = State();
    std::string line = "{\"t\":" + std::to_string(ClockNow()) + ",\"event\":" + JsonQuote(event);
    for (const auto& field : fields) {
        line += ',';
        line += JsonQuote(field.name);
        line += ':';
        if (auto s = std::get_if<std::string_view>(&field.value))
            line += JsonQuote(*s);
        else if (auto n = std::get_if<long long>(&field.value))
            line += std::to_string(*n);
        else if (auto json = std::get_if<service::JournalJson>(&field.value))
            line += json->json;
        else
            line += std::get<bool>(field.value) ? "true" : "false";
    }
    line += '}';
    if (state.file) {
        std::fputs(line.c_str(), state.file.get());
        std::fputc('\n', state.file.get());
        std::fflush(state.file.get());
    }
    ++state.sequence;
    state.recent.push_back(line);
    if (state.recent.size() > kKeptLines) state.recent.pop_front();
    if (state.observer) state.observer(line);
}

} // namespace win16::service

namespace win16::harness {

uint64_t JournalSequence() {
    return State().sequence;
}

void ForEachJournalLineAfter(uint64_t after,
                             const std::function<void(uint64_t, const std::string&)>& visit) {
    const auto& state = State();
    uint64_t first = state.sequence - state.recent.size() + 1;
    for (size_t i = 0; i < state.recent.size(); ++i)
        if (first + i > after) visit(first + i, state.recent[i]);
}

} // namespace win16::harness
