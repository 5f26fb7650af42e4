// WinHelp: the help viewer of this system. Each request is journaled with its file, command and
// context; then HELP_CONTEXT and HELP_CONTENTS read the file (a DOS path) and show the topic in
// the one help window, which later requests reuse; HELP_HELPONHELP shows the viewer's own help;
// HELP_SETCONTENTS names the topic that Contents shows; HELP_QUIT closes the window. A file that
// cannot be found, is not a help file or is damaged, or lacks the topic asked for, is told in a
// message box as Windows' help tells it, and the request answers FALSE.
#include "dos/dos_namespace.h"
#include "harness/journal.h"
#include "winhelp/help_window.h"

#include <windows.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace win16::winhelp {
namespace {

// Far beyond any help file; a larger file is not read into memory.
constexpr std::streamoff kLargestFile = 16 * 1024 * 1024;

std::string_view CommandName(UINT command) {
    switch (command) {
    case HELP_CONTEXT: return "context";
    case HELP_QUIT: return "quit";
    case HELP_CONTENTS: return "contents";
    case HELP_HELPONHELP: return "helponhelp";
    case HELP_SETCONTENTS: return "setcontents";
    case HELP_CONTEXTPOPUP: return "contextpopup";
    case HELP_KEY: return "key";
    default: return "other";
    }
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The contents topic each file was given with HELP_SETCONTENTS, by the file's name.
std::map<std::string, uint32_t>& SetContents() {
    static std::map<std::string, uint32_t> contents;
    return contents;
}

void Tell(HWND owner, const std::string& text) {
    MessageBox(owner, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
}

// Reads and checks the file; tells what is wrong with it and answers null.
std::shared_ptr<const HelpDocument> Load(HWND owner, const std::string& file) {
    std::optional<std::filesystem::path> host =
        file.empty() ? std::nullopt : dos::DosToHost(file, dos::Lookup::Existing);
    std::ifstream in;
    if (host) in.open(*host, std::ios::binary);
    if (!in.is_open()) {
        Tell(owner, "Cannot find the help file " + file + ".");
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    ReadResult read;
    read.error = ReadError::Damaged;
    if (size >= 0 && size <= kLargestFile) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        in.read(reinterpret_cast<char*>(bytes.data()), size);
        if (in) read = ReadHelpFile(bytes);
    }
    if (read.error == ReadError::NotHelpFile) {
        Tell(owner, file + " is not a Windows help file.");
        return nullptr;
    }
    if (!read.document) {
        Tell(owner, "The help file " + file + " is damaged.");
        return nullptr;
    }
    return std::make_shared<const HelpDocument>(std::move(*read.document));
}

bool ShowContext(HWND owner, const std::string& file, std::optional<uint32_t> context) {
    std::shared_ptr<const HelpDocument> document = Load(owner, file);
    if (!document) return false;
    auto set = SetContents().find(Upper(file));
    uint32_t contents = set != SetContents().end() ? set->second : document->topics[0].context;
    const Topic* topic = document->FindContext(context.value_or(contents));
    // Contents named by HELP_SETCONTENTS that the file lacks falls back to its first topic.
    if (topic == nullptr && !context) topic = &document->topics[0];
    if (topic == nullptr) {
        Tell(owner, "The help file " + file + " has no topic for context " +
                        std::to_string(*context) + ".");
        return false;
    }
    size_t index = static_cast<size_t>(topic - document->topics.data());
    return ShowHelpPage(std::move(document), file, index, contents);
}

} // namespace
} // namespace win16::winhelp

BOOL WINAPI WinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD data) {
    using namespace win16::winhelp;
    std::string file = helpFile != nullptr ? helpFile : "";
    if (command == HELP_KEY) {
        // HELP_KEY's data is the keyword (a far pointer); the other commands carry a number.
        const auto* keyword =
            static_cast<const char*>(ResolveFarPointer(static_cast<LPARAM>(data)));
        win16::harness::Journal("help", {{"file", file},
                                         {"command", CommandName(command)},
                                         {"keyword", keyword != nullptr ? keyword : ""}});
    } else {
        win16::harness::Journal("help", {{"file", file},
                                         {"command", CommandName(command)},
                                         {"context", static_cast<long long>(data)}});
    }
    switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP: // FIXME: a popup topic shows in the help window, not in a popup.
        return ShowContext(window, file, static_cast<uint32_t>(data));
    case HELP_CONTENTS:
    case HELP_KEY: // FIXME: there is no keyword index; a keyword opens the contents.
        return ShowContext(window, file, std::nullopt);
    case HELP_SETCONTENTS: SetContents()[Upper(file)] = static_cast<uint32_t>(data); return TRUE;
    case HELP_HELPONHELP: {
        auto howTo = HelpOnHelp();
        if (!howTo) return FALSE;
        uint32_t contents = howTo->topics[0].context;
        return ShowHelpPage(std::move(howTo), "", 0, contents);
    }
    case HELP_QUIT: CloseHelpWindow(); return TRUE;
    default: return FALSE;
    }
}
