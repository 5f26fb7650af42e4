// The script's actions. Coordinates are screen pixels; keys are VK names (F1..F12, ENTER,
// ESCAPE, SPACE, TAB, UP, DOWN, LEFT, RIGHT, PGUP, PGDN, HOME, END, a letter or a digit) with
// optional ALT+, CTRL+ and SHIFT+ in front. "syscommand" and "close" talk to the program's first
// top-level window; "control" works in the active window (the dialog). A line that cannot be
// carried out is reported on standard error with its number and skipped.
#include "harness/script_runner.h"

#include "gdi/surface.h"
#include "harness/clock.h"
#include "harness/dialog_dump.h"
#include "harness/journal.h"
#include "harness/script.h"
#include "kernel/ansi_case.h"
#include "kernel/boot.h"
#include "kernel/codepage.h"
#include "shell/notify_icon.h"
#include "user/eventloop.h"
#include "user/msgbox.h"
#include "user/window_internal.h"

#include <windows.h>

#include "win16/harness.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace win16::harness {
namespace {

using HostEvent = backend::HostEvent;

// Scripted input goes the way of the host's input; the host types no characters for it.
void Feed(std::initializer_list<HostEvent> events) {
    user::FeedHostEvents(std::span<const HostEvent>(events.begin(), events.size()), false);
}

HostEvent KeyEvent(int vk, bool down, bool alt) {
    HostEvent e;
    e.kind = down ? HostEvent::Kind::KeyDown : HostEvent::Kind::KeyUp;
    e.virtualKey = vk;
    e.alt = alt;
    return e;
}

HostEvent MouseEvent(HostEvent::Kind kind, int x, int y, int button = 0) {
    HostEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}

HostEvent CharEvent(char c) {
    HostEvent e;
    e.kind = HostEvent::Kind::Char;
    e.character = c;
    return e;
}

void Click(int x, int y, int button, int clicks) {
    Feed({MouseEvent(HostEvent::Kind::MouseMove, x, y)});
    for (int i = 0; i < clicks; ++i)
        Feed({MouseEvent(HostEvent::Kind::ButtonDown, x, y, button),
              MouseEvent(HostEvent::Kind::ButtonUp, x, y, button)});
}

struct RunnerState {
    // The action under way: a "wait" until waitEnd, or an "until" since untilMark.
    bool waiting = false;
    int64_t waitEnd = 0;
    bool untilActive = false;
    int64_t untilEnd = 0;
    // Journal lines numbered above this one may satisfy the next "until": those written since
    // the action before it began.
    uint64_t mark = 0;
    // The message boxes (title and text) that opened since the action before an "until
    // messagebox" began.
    std::deque<std::pair<std::string, std::string>> boxesOpened;
    // The answers given while no box was open, for the boxes that open next, in order.
    std::deque<ScriptAction> keptAnswers;
    HARNESSDUMPFN dump = nullptr;
    // A "select" in a combo box clicks it first and then, once the list has dropped, the line.
    HWND comboToSelect = 0;
    int comboLine = 0;
};

RunnerState& State() {
    static RunnerState state;
    return state;
}

void Report(const ScriptAction& action, const std::string& problem) {
    std::fprintf(stderr, "postlet: script line %d: %s %s: %s\n", action.line, action.verb.c_str(),
                 action.argument.c_str(), problem.c_str());
}

std::string Upper(std::string_view text) {
    std::string out;
    for (char c : text)
        out += static_cast<char>(kernel::AnsiUpperChar(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool ParseInt(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    return end != nullptr && *end == '\0';
}

int VirtualKeyOf(const std::string& name) {
    static const std::pair<const char*, int> named[] = {
        {"ENTER", VK_RETURN},  {"RETURN", VK_RETURN}, {"ESCAPE", VK_ESCAPE},  {"ESC", VK_ESCAPE},
        {"SPACE", VK_SPACE},   {"TAB", VK_TAB},       {"UP", VK_UP},          {"DOWN", VK_DOWN},
        {"LEFT", VK_LEFT},     {"RIGHT", VK_RIGHT},   {"PGUP", VK_PRIOR},     {"PGDN", VK_NEXT},
        {"HOME", VK_HOME},     {"END", VK_END},       {"BACKSPACE", VK_BACK}, {"DELETE", VK_DELETE},
        {"INSERT", VK_INSERT}, {"ALT", VK_MENU},      {"SHIFT", VK_SHIFT},    {"CTRL", VK_CONTROL},
    };
    for (const auto& [text, vk] : named)
        if (name == text) return vk;
    if (name.size() >= 2 && name[0] == 'F') {
        long n = 0;
        if (ParseInt(name.substr(1), n) && n >= 1 && n <= 12)
            return VK_F1 + static_cast<int>(n) - 1;
    }
    if (name.size() == 1 &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return name[0];
    return 0;
}

bool Key(const ScriptAction& action) {
    std::string name = Upper(action.argument);
    bool alt = false;
    std::vector<int> modifiers;
    for (;;) {
        auto plus = name.find('+');
        if (plus == std::string::npos || plus + 1 >= name.size()) break;
        std::string modifier = name.substr(0, plus);
        if (modifier == "ALT")
            alt = true, modifiers.push_back(VK_MENU);
        else if (modifier == "CTRL")
            modifiers.push_back(VK_CONTROL);
        else if (modifier == "SHIFT")
            modifiers.push_back(VK_SHIFT);
        else
            break;
        name = name.substr(plus + 1);
    }
    int vk = VirtualKeyOf(name);
    if (vk == 0) {
        Report(action, "no such key");
        return false;
    }
    for (int m : modifiers) Feed({KeyEvent(m, true, alt)});
    Feed({KeyEvent(vk, true, alt), KeyEvent(vk, false, alt)});
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        Feed({KeyEvent(*it, false, alt && *it != VK_MENU)});
    return true;
}

bool Mouse(const ScriptAction& action) {
    auto words = Words(action.argument);
    long x = 0, y = 0;
    if (words.size() != 2 || !ParseInt(words[0], x) || !ParseInt(words[1], y)) {
        Report(action, "expected X Y");
        return false;
    }
    int ix = static_cast<int>(x), iy = static_cast<int>(y);
    if (action.verb == "move")
        Feed({MouseEvent(HostEvent::Kind::MouseMove, ix, iy)});
    else
        Click(ix, iy, action.verb == "rclick" ? 2 : 1, action.verb == "dblclick" ? 2 : 1);
    return true;
}

HWND FindControl(HWND parent, int id) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != 0;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowWord(child, GWW_ID) == id) return child;
        if (HWND inner = FindControl(child, id)) return inner;
    }
    return 0;
}

std::string ClassOf(HWND hwnd) {
    char name[64];
    GetClassName(hwnd, name, sizeof name);
    return Upper(name);
}

// Splits off the first word of `text`; `rest` is what follows it, blanks at its front removed.
std::string FirstWord(std::string_view text, std::string& rest) {
    const char* blanks = " \t";
    auto start = text.find_first_not_of(blanks);
    if (start == std::string_view::npos) {
        rest.clear();
        return {};
    }
    auto end = text.find_first_of(blanks, start);
    std::string word(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    auto next = end == std::string_view::npos ? std::string_view::npos
                                              : text.find_first_not_of(blanks, end);
    rest = next == std::string_view::npos ? std::string() : std::string(text.substr(next));
    return word;
}

// Clicks a line of a list box, scrolled into view first as the user would scroll it.
bool ClickLine(HWND list, int index) {
    RECT line{}, client{};
    GetClientRect(list, &client);
    SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), POINTER_LPARAM(&line));
    if (line.top < 0 || line.bottom > client.bottom) {
        SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), POINTER_LPARAM(&line));
    }
    POINT p{static_cast<int16_t>((line.left + line.right) / 2),
            static_cast<int16_t>((line.top + line.bottom) / 2)};
    ClientToScreen(list, &p);
    Click(p.x, p.y, 1, 1);
    return true;
}

// The second half of a "select" in a combo box: the line of the list that has dropped.
void ClickDroppedLine() {
    auto& state = State();
    HWND combo = state.comboToSelect;
    state.comboToSelect = 0;
    if (!IsWindow(combo) || !SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) return;
    for (HWND h : user::TopLevelWindows())
        if (IsWindowVisible(h) && ClassOf(h) == "COMBOLBOX") {
            ClickLine(h, state.comboLine);
            return;
        }
}

bool Control(const ScriptAction& action) {
    std::string afterId, rest;
    std::string idText = FirstWord(action.argument, afterId);
    std::string verb = FirstWord(afterId, rest);
    long id = 0;
    if (verb.empty() || !ParseInt(idText, id)) {
        Report(action, "expected ID click|settext TEXT|select N");
        return false;
    }
    HWND dialog = GetActiveWindow();
    HWND control = dialog != 0 ? FindControl(dialog, static_cast<int>(id)) : 0;
    if (control == 0) {
        Report(action, "the active window has no such control");
        return false;
    }
    if (verb == "click") {
        RECT r;
        GetWindowRect(control, &r);
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1, 1);
        return true;
    }
    if (verb == "settext") {
        // An edit control tells its parent itself (EN_UPDATE, EN_CHANGE), as it does for the
        // program's own SetWindowText.
        SetWindowText(control, kernel::AnsiFromUtf8(rest).c_str());
        return true;
    }
    if (verb == "select") {
        long index = 0;
        if (!ParseInt(rest, index)) {
            Report(action, "expected a number to select");
            return false;
        }
        std::string cls = ClassOf(control);
        if (cls != "LISTBOX" && cls != "COMBOBOX") {
            Report(action, "the control is no list");
            return false;
        }
        UINT countMessage = cls == "LISTBOX" ? LB_GETCOUNT : CB_GETCOUNT;
        if (index < 0 || index >= static_cast<long>(SendMessage(control, countMessage, 0, 0))) {
            Report(action, "the list has no such line");
            return false;
        }
        if (cls == "LISTBOX") return ClickLine(control, static_cast<int>(index));
        // The user drops the list with a click on the field, then clicks the line.
        if (!SendMessage(control, CB_GETDROPPEDSTATE, 0, 0)) {
            RECT r;
            GetWindowRect(control, &r);
            Click((r.left + r.right) / 2, (r.top + r.bottom) / 2, 1, 1);
        }
        State().comboToSelect = control;
        State().comboLine = static_cast<int>(index);
        return true;
    }
    Report(action, "unknown control action");
    return false;
}

bool SysCommandAction(const ScriptAction& action) {
    static const std::pair<const char*, int> named[] = {
        {"SC_MINIMIZE", SC_MINIMIZE}, {"SC_MAXIMIZE", SC_MAXIMIZE}, {"SC_RESTORE", SC_RESTORE},
        {"SC_CLOSE", SC_CLOSE},       {"SC_MOVE", SC_MOVE},         {"SC_SIZE", SC_SIZE},
        {"SC_KEYMENU", SC_KEYMENU},   {"SC_ICON", SC_ICON},         {"SC_ZOOM", SC_ZOOM},
    };
    std::string name = Upper(action.argument);
    long id = -1;
    for (const auto& [text, value] : named)
        if (name == text) id = value;
    if (id < 0 && (!ParseInt(action.argument, id) || id < 0 || id > 0xFFFF)) {
        Report(action, "expected a command id");
        return false;
    }
    HWND main = user::FirstProgramWindow();
    if (main == 0) {
        Report(action, "the program has no window");
        return false;
    }
    PostMessage(main, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0);
    return true;
}

bool Screenshot(const ScriptAction& action) {
    if (action.argument.empty()) {
        Report(action, "expected a file name");
        return false;
    }
    gdi::Surface screen = user::ComposeScreen();
    if (!gdi::WritePng(screen, action.argument)) Report(action, "cannot write the picture");
    return true;
}

bool Dump(const ScriptAction& action) {
    auto& state = State();
    // The layer adds the active dialog's controls to what the program tells of itself.
    std::string dialog = DialogDumpMember();
    if (state.dump == nullptr && dialog.empty()) {
        Report(action, "the program registered no dump and no dialog is active");
        return false;
    }
    const char* own = state.dump != nullptr ? state.dump() : nullptr;
    std::string json = own != nullptr ? harness::JsonFromAnsi(own) : std::string("{}");
    if (!dialog.empty()) {
        size_t close = json.rfind('}');
        if (close == std::string::npos) close = json.size();
        bool empty = json.find_first_not_of(" \t\r\n", json.find('{') + 1) == close;
        json.insert(close, (empty ? "" : ",") + dialog);
    }
    std::ofstream out(action.argument, std::ios::binary | std::ios::trunc);
    out << json << '\n';
    if (!out) Report(action, "cannot write the file");
    return true;
}

// A click on the program's tray icon (the one it added last) or on its balloon (the one shown
// last), as the desktop's tray reports the user's.
bool TrayAction(const ScriptAction& action) {
    std::string how = Upper(action.argument);
    bool done = false;
    if (action.verb == "notification") {
        if (how != "CLICK") {
            Report(action, "expected click");
            return false;
        }
        done = shell::ClickLastBalloon();
    } else {
        static const std::pair<const char*, shell::TrayClick> named[] = {
            {"CLICK", shell::TrayClick::Left},
            {"DBLCLICK", shell::TrayClick::Double},
            {"RCLICK", shell::TrayClick::Right},
            {"MCLICK", shell::TrayClick::Middle},
        };
        const shell::TrayClick* click = nullptr;
        for (const auto& [text, value] : named)
            if (how == text) click = &value;
        if (click == nullptr) {
            Report(action, "expected click, dblclick, rclick or mclick");
            return false;
        }
        done = shell::ClickLastTrayIcon(*click);
    }
    if (!done)
        Report(action, action.verb == "notification" ? "no notification is shown"
                                                     : "the program has no tray icon");
    return done;
}

bool CharAction(const ScriptAction& action) {
    std::string text = kernel::AnsiFromUtf8(action.argument);
    char c = 0;
    if (text.size() == 1)
        c = text[0];
    else if (Upper(text) == "SPACE")
        c = ' ';
    else if (Upper(text) == "ENTER")
        c = '\r';
    else if (Upper(text) == "TAB")
        c = '\t';
    else {
        Report(action, "expected one character");
        return false;
    }
    Feed({CharEvent(c)});
    return true;
}

bool Matches(const std::string& line, const std::string& event, const std::string& text) {
    if (line.find("\"event\":" + JsonQuote(event)) == std::string::npos) return false;
    return text.empty() || line.find(text) != std::string::npos;
}

[[noreturn]] void GiveUp(const ScriptAction& action) {
    Report(action, "no such event within " + std::to_string(kUntilLimitSeconds) + " seconds");
    Shutdown(3);
    std::exit(3);
}

// Presses the answer's button of the box open now; false when no box waits for an answer.
bool AnswerOpenBox(const ScriptAction& action) {
    switch (user::AnswerOpenMessageBox(action.argument)) {
    case user::BoxAnswer::Pressed: return true;
    case user::BoxAnswer::NoBoxOpen: return false;
    case user::BoxAnswer::NoSuchButton:
        Report(action, "the message box has no such button");
        return true;
    }
    return true;
}

// Where the runner starts to look for the next "until": after every journal line and every
// message box so far.
void SetMarks() {
    auto& state = State();
    state.mark = JournalSequence();
    state.boxesOpened.clear();
}

// Finds the first message box opened since the marks whose title or text holds `text`; it and
// the boxes before it no longer count for the next "until".
bool TakeOpenedBox(const std::string& text) {
    auto& boxes = State().boxesOpened;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const auto& [title, body] = boxes[i];
        if (text.empty() || title.find(text) != std::string::npos ||
            body.find(text) != std::string::npos) {
            boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return true;
        }
    }
    return false;
}

// Carries out an action that completes at once; false only for a line that was skipped.
bool Perform(const ScriptAction& action) {
    const std::string& verb = action.verb;
    if (verb == "key") return Key(action);
    if (verb == "char") return CharAction(action);
    if (verb == "type") {
        for (char c : kernel::AnsiFromUtf8(action.argument)) Feed({CharEvent(c)});
        return true;
    }
    if (verb == "click" || verb == "dblclick" || verb == "rclick" || verb == "move")
        return Mouse(action);
    if (verb == "control") return Control(action);
    if (verb == "trayicon" || verb == "notification") return TrayAction(action);
    if (verb == "syscommand") return SysCommandAction(action);
    if (verb == "screenshot") return Screenshot(action);
    if (verb == "dump") return Dump(action);
    if (verb == "close") {
        HWND main = user::FirstProgramWindow();
        if (main == 0)
            Report(action, "the program has no window");
        else
            PostMessage(main, WM_CLOSE, 0, 0);
        return true;
    }
    Report(action, "unknown action");
    return false;
}

} // namespace

bool RunScriptStep() {
    auto& state = State();
    if (state.comboToSelect != 0) {
        ClickDroppedLine();
        return true;
    }
    const ScriptAction* action = PeekScriptAction();
    if (action == nullptr) return false;
    int64_t now = static_cast<int64_t>(ClockNow());
    if (state.waiting) {
        if (now < state.waitEnd) return false;
        state.waiting = false;
        PopScriptAction();
        return true;
    }
    if (action->verb == "until") {
        std::string text;
        std::string event = FirstWord(action->argument, text);
        if (event.empty()) {
            Report(*action, "expected an event name");
            PopScriptAction();
            return true;
        }
        if (!state.untilActive) {
            state.untilActive = true;
            state.untilEnd = now + kUntilLimitSeconds * 1000;
        }
        // A message box counts while it waits for its answer, and from the moment it opened
        // when an answer kept for it closed it at once; its journal line comes when it closes.
        bool found = false;
        if (event == "messagebox") {
            std::string shown = kernel::AnsiFromUtf8(text); // the box holds code page text
            found = user::MessageBoxWaiting(shown) || TakeOpenedBox(shown);
            if (found) SetMarks();
        } else {
            uint64_t line = 0;
            ForEachJournalLineAfter(state.mark, [&](uint64_t number, const std::string& entry) {
                if (line == 0 && Matches(entry, event, text)) line = number;
            });
            if (line != 0) state.mark = line;
            found = line != 0;
        }
        if (found) {
            state.untilActive = false;
            PopScriptAction();
            return true;
        }
        if (now >= state.untilEnd) GiveUp(*action);
        return false;
    }
    SetMarks();
    if (action->verb == "answer") {
        ScriptAction answer = *action;
        PopScriptAction();
        if (!AnswerOpenBox(answer)) state.keptAnswers.push_back(answer);
        return true;
    }
    if (action->verb == "wait") {
        char* end = nullptr;
        double seconds = std::strtod(action->argument.c_str(), &end);
        if (action->argument.empty() || end == nullptr || *end != '\0' || seconds < 0) {
            Report(*action, "expected a number of seconds");
            PopScriptAction();
            return true;
        }
        state.waiting = true;
        state.waitEnd = now + static_cast<int64_t>(seconds * 1000 + 0.5);
        return RunScriptStep();
    }
    ScriptAction current = *action;
    PopScriptAction();
    Perform(current);
    return true;
}

int64_t ScriptWakeTime() {
    const auto& state = State();
    if (state.waiting) return state.waitEnd;
    if (state.untilActive) return state.untilEnd;
    return -1;
}

void ResetScriptRunner() {
    HARNESSDUMPFN dump = State().dump;
    State() = RunnerState{};
    State().dump = dump;
}

bool ScriptPending() {
    return State().comboToSelect != 0 || PeekScriptAction() != nullptr;
}

bool ScriptMayAnswerBoxes() {
    return ScriptPending() || !State().keptAnswers.empty();
}

void NoteMessageBoxOpened(std::string_view title, std::string_view text) {
    auto& state = State();
    if (!ScriptMayAnswerBoxes()) return;
    state.boxesOpened.emplace_back(std::string(title), std::string(text));
    if (state.keptAnswers.empty()) return;
    ScriptAction answer = state.keptAnswers.front();
    state.keptAnswers.pop_front();
    AnswerOpenBox(answer);
}

} // namespace win16::harness

void WINAPI RegisterHarnessDump(HARNESSDUMPFN dump) {
    win16::harness::State().dump = dump;
}
