// The journal's "headers" event: the header list a program shows, written when it changes (see
// win16/harness.h). Drawing the same list again, as every repaint or scroll does, writes nothing.
#include <windows.h>

#include <win16/harness.h>

#include "harness/journal.h"

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>>& LastShown() {
    static std::vector<std::pair<std::string, std::string>> shown;
    return shown;
}

} // namespace

void WINAPI JournalShownHeaders(int count, const char* const* senders,
                                const char* const* subjects) {
    using win16::harness::JsonQuote;
    std::vector<std::pair<std::string, std::string>> shown;
    for (int i = 0; i < count && senders != nullptr && subjects != nullptr; ++i)
        shown.emplace_back(senders[i] != nullptr ? senders[i] : "",
                           subjects[i] != nullptr ? subjects[i] : "");
    if (shown == LastShown()) return;
    LastShown() = shown;
    std::string entries = "[";
    for (const auto& [from, subject] : shown) {
        if (entries.size() > 1) entries += ',';
        entries += "{\"from\":" + JsonQuote(from) + ",\"subject\":" + JsonQuote(subject) + "}";
    }
    entries += ']';
    win16::harness::Journal("headers", {{"count", static_cast<long long>(shown.size())},
                                        {"entries", win16::service::JournalJson{entries}}});
}
