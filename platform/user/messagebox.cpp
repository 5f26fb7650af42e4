// MessageBox and MessageBeep. Every message box is journaled with its title, text, buttons, icon
// and the answer it got. The answer comes from the script when an "answer" action stands next, and
// is otherwise the box's default button, as a user pressing Enter would choose.
#include <windows.h>

#include "harness/journal.h"
#include "harness/script.h"

#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct ButtonSet {
    std::string_view name;
    std::vector<int> ids;
};

const ButtonSet& ButtonsOf(UINT type) {
    static const std::array<ButtonSet, 6> sets = {{
        {"OK", {IDOK}},
        {"OKCANCEL", {IDOK, IDCANCEL}},
        {"ABORTRETRYIGNORE", {IDABORT, IDRETRY, IDIGNORE}},
        {"YESNOCANCEL", {IDYES, IDNO, IDCANCEL}},
        {"YESNO", {IDYES, IDNO}},
        {"RETRYCANCEL", {IDRETRY, IDCANCEL}},
    }};
    UINT kind = type & MB_TYPEMASK;
    return kind < sets.size() ? sets[kind] : sets[0];
}

std::string_view IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return "hand";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "exclamation";
    case MB_ICONASTERISK: return "asterisk";
    default: return "none";
    }
}

std::string_view NameOf(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "CANCEL";
    case IDABORT: return "ABORT";
    case IDRETRY: return "RETRY";
    case IDIGNORE: return "IGNORE";
    case IDYES: return "YES";
    case IDNO: return "NO";
    default: return "?";
    }
}

// The answer a script asks for, when it is one of the box's buttons. An answer that the box does
// not offer is consumed and ignored with a warning, so that a mistaken script shows itself.
int ScriptedAnswer(const ButtonSet& buttons) {
    const auto* action = win16::harness::PeekScriptAction();
    if (action == nullptr || action->verb != "answer") return 0;
    std::string wanted;
    for (char c : action->argument) wanted += static_cast<char>(std::toupper((unsigned char)c));
    win16::harness::PopScriptAction();
    for (int id : buttons.ids)
        if (NameOf(id) == wanted) return id;
    std::fprintf(stderr, "postlet: script answer %s is not a button of this message box\n",
                 wanted.c_str());
    return 0;
}

} // namespace

int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const auto& buttons = ButtonsOf(type);
    size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    if (defaultIndex >= buttons.ids.size()) defaultIndex = 0;
    int answer = ScriptedAnswer(buttons);
    if (answer == 0) answer = buttons.ids[defaultIndex];
    win16::harness::Journal("messagebox", {{"title", caption ? caption : "Error"},
                                           {"text", text ? text : ""},
                                           {"buttons", buttons.name},
                                           {"icon", IconOf(type)},
                                           {"owner", static_cast<long long>(owner)},
                                           {"answer", NameOf(answer)}});
    return answer;
}

void WINAPI MessageBeep(UINT type) {
    win16::harness::Journal("sound", {{"file", "beep"}, {"type", static_cast<long long>(type)}});
}
