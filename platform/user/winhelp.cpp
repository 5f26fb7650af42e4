// WinHelp: the help viewer is a program of its own; this system journals each request with its
// file, command and context, so that a test sees which help the program asked for.
#include "harness/journal.h"

#include <windows.h>

#include <string_view>

namespace {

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

} // namespace

BOOL WINAPI WinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD data) {
    std::string_view file = helpFile != nullptr ? helpFile : "";
    // HELP_KEY's data is the keyword (a far pointer); the other commands carry a number.
    if (command == HELP_KEY) {
        const auto* keyword =
            static_cast<const char*>(ResolveFarPointer(static_cast<LPARAM>(data)));
        win16::harness::Journal("help", {{"file", file},
                                         {"command", CommandName(command)},
                                         {"keyword", keyword != nullptr ? keyword : ""}});
        return TRUE;
    }
    win16::harness::Journal("help", {{"file", file},
                                     {"command", CommandName(command)},
                                     {"context", static_cast<long long>(data)}});
    return TRUE;
}
