// MessageBox as a window. A message box is a dialog of its own making: centred
// on the screen, titled by its caption ("Error" when there is none), the icon of MB_ICON* at the
// left, the text wrapped at words (line feeds start new lines) and sized to fit, and a row of
// the buttons of MB_TYPEMASK with MB_DEFBUTTON* the default. It runs modally, its owner disabled
// (system-modal and task-modal boxes alike), every message passing the message filter with
// MSGF_MESSAGEBOX.
//
// The answer: the script's "answer X" presses X's button of the box open now, through the input
// path as a click (or, where another window lies over the button, as the button's notification
// to the box); an answer given while no box was open is taken by the next box as it opens.
// While the script still has actions (a "wait" or an "until" under way counts), only the script
// answers. When it has none left and nobody can see the screen (headless), the default button
// answers as the box opens, and no window is made for it; on a display the user answers. The script
// runner learns of every box as it opens; the journal records each box with its title, text,
// buttons, icon, owner and answer when it closes.
#include "user/msgbox.h"

#include "backend/backend.h"
#include "harness/journal.h"
#include "harness/script_runner.h"
#include "user/dialog_internal.h"
#include "user/ui_paint.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace win16::user {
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

LPCSTR SystemIconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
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

const char* LabelOf(int id) {
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "";
    }
}

// The open boxes, in the order they opened: their buttons, for the boxes' dialog procedure, and
// whether a script's answer is already on its way to them.
struct OpenBox {
    HWND box = 0;
    const ButtonSet* buttons = nullptr;
    std::string title;
    std::string text;
    bool answered = false;
};

struct BoxState {
    std::vector<OpenBox> boxes;
};

BoxState& Boxes() {
    static BoxState state;
    return state;
}

OpenBox* FindOpenBox(HWND box) {
    auto& boxes = Boxes().boxes;
    auto found = std::find_if(boxes.begin(), boxes.end(),
                              [box](const OpenBox& open) { return open.box == box; });
    return found != boxes.end() ? &*found : nullptr;
}

bool Offers(const ButtonSet& buttons, int id) {
    return std::find(buttons.ids.begin(), buttons.ids.end(), id) != buttons.ids.end();
}

BOOL CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COMMAND) return FALSE;
    const OpenBox* open = FindOpenBox(box);
    if (open == nullptr) return FALSE;
    const ButtonSet& buttons = *open->buttons;
    int id = wParam;
    if (Offers(buttons, id)) {
        EndDialog(box, id);
    } else if (id == IDCANCEL && buttons.ids.size() == 1 && buttons.ids[0] == IDOK) {
        // Escape (or Close) on a box with only OK is OK; where no button cancels, nothing.
        EndDialog(box, IDOK);
    }
    return TRUE;
}

bool Headless() {
    return std::strcmp(backend::Current().Name(), "headless") == 0;
}

// The button of `buttons` called `name`, or 0.
int ButtonNamed(const ButtonSet& buttons, std::string_view name) {
    std::string wanted;
    for (char c : name) wanted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int id : buttons.ids)
        if (NameOf(id) == wanted) return id;
    return 0;
}

// Presses a button as the mouse does: moved there, pressed and released.
// Presses a button of a box: a click on its middle where the button is what lies there, so that
// the press looks and goes as the user's would. Another window (a modeless dialog of the program
// opened later) may lie over it; a click there would land on that window, so the box is told of
// its button as a click on the button would tell it.
void PressButton(HWND box, HWND button, int id) {
    RECT r;
    GetWindowRect(button, &r);
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    if (WindowFromPoint(POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}) != button) {
        PostMessage(box, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(button, BN_CLICKED));
        return;
    }
    QueueMouseMove(x, y);
    QueueMouseButton(1, true, x, y);
    QueueMouseButton(1, false, x, y);
}

struct Layout {
    RECT client{};
    RECT icon{};
    RECT text{};
    std::vector<RECT> buttons;
};

Layout LayOut(std::string_view text, bool hasIcon, const ButtonSet& buttons) {
    TEXTMETRIC tm = SystemFontMetrics();
    int cw = std::max<int>(tm.tmAveCharWidth, 1), ch = std::max<int>(tm.tmHeight, 1);
    int margin = cw * 2;
    int iconSize = hasIcon ? GetSystemMetrics(SM_CXICON) : 0;
    int iconRoom = hasIcon ? iconSize + margin : 0;
    int widest = Screen().width * 5 / 8 - iconRoom - 2 * margin;
    SIZE size = MeasureText(0, text, true, std::max(widest, cw * 10));
    int textWidth = std::max<int>(size.cx, 1), textHeight = std::max<int>(size.cy, ch);

    int buttonWidth = cw * 9;
    for (int id : buttons.ids)
        buttonWidth = std::max<int>(buttonWidth, MeasureText(0, LabelOf(id), false).cx + cw * 2);
    int buttonHeight = ch * 7 / 4;
    int gap = cw * 2;
    int count = static_cast<int>(buttons.ids.size());
    int rowWidth = count * buttonWidth + (count - 1) * gap;

    int topHeight = std::max(iconSize, textHeight);
    int width = std::max(iconRoom + textWidth, rowWidth) + 2 * margin;
    int height = margin + topHeight + margin + buttonHeight + margin;
    Layout layout;
    layout.client = MakeRect(0, 0, width, height);
    if (hasIcon)
        layout.icon = MakeRect(margin, margin + (topHeight - iconSize) / 2, margin + iconSize,
                               margin + (topHeight - iconSize) / 2 + iconSize);
    // Without an icon the text stands in the middle.
    int textLeft = hasIcon ? margin + iconRoom : (width - textWidth) / 2;
    int textTop = margin + (topHeight - textHeight) / 2;
    layout.text = MakeRect(textLeft, textTop, textLeft + textWidth, textTop + textHeight);
    int x = (width - rowWidth) / 2, y = margin + topHeight + margin;
    for (int i = 0; i < count; ++i) {
        layout.buttons.push_back(MakeRect(x, y, x + buttonWidth, y + buttonHeight));
        x += buttonWidth + gap;
    }
    return layout;
}

// Makes the box, hidden; answers it with its default button.
HWND MakeBox(HWND owner, std::string_view text, std::string_view caption, UINT type,
             const ButtonSet& buttons, int defaultId) {
    LPCSTR iconName = SystemIconOf(type);
    HICON icon = iconName != nullptr ? LoadIcon(0, iconName) : 0;
    Layout layout = LayOut(text, icon != 0, buttons);

    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD exStyle = WS_EX_DLGMODALFRAME;
    if (type & MB_SYSTEMMODAL) exStyle |= WS_EX_TOPMOST;
    RECT frame = WindowRectForClient(style, exStyle, layout.client);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = std::max(0, (Screen().width - width) / 2);
    int y = std::max(0, (Screen().height - height) / 2);
    HWND box = CreateDialogWindow(style, exStyle, MakeRect(x, y, x + width, y + height), caption,
                                  owner, 0, MessageBoxProc, 0, false);
    if (box == 0) return 0;
    Boxes().boxes.push_back(OpenBox{box, &buttons, std::string(caption), std::string(text)});

    auto child = [box](LPCSTR cls, const std::string& label, DWORD childStyle, const RECT& r,
                       int id) {
        return CreateWindowEx(0, cls, label.c_str(), WS_CHILD | WS_VISIBLE | childStyle, r.left,
                              r.top, r.right - r.left, r.bottom - r.top, box,
                              static_cast<HMENU>(id), 0, nullptr);
    };
    if (icon != 0) {
        HWND iconControl = child("STATIC", "", SS_ICON, layout.icon, 0xFFFF);
        if (iconControl != 0) SendMessage(iconControl, STM_SETICON, icon, 0);
    }
    child("STATIC", std::string(text), (icon != 0 ? SS_LEFT : SS_CENTER) | SS_NOPREFIX, layout.text,
          0xFFFF);
    HWND defaultButton = 0;
    for (size_t i = 0; i < buttons.ids.size(); ++i) {
        int id = buttons.ids[i];
        DWORD kind = id == defaultId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        HWND button = child("BUTTON", LabelOf(id), kind | WS_TABSTOP | (i == 0 ? WS_GROUP : 0),
                            layout.buttons[i], id);
        if (id == defaultId) defaultButton = button;
    }
    if (DialogData* data = DialogOf(box)) {
        data->defaultId = static_cast<WORD>(defaultId);
        data->hasDefault = true;
        data->focus = defaultButton; // the focus it gets when it is activated
    }
    // Closing by the system menu is for boxes that can be cancelled.
    if (!Offers(buttons, IDCANCEL) && !(buttons.ids.size() == 1 && buttons.ids[0] == IDOK))
        EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    return box;
}

} // namespace

BoxAnswer AnswerOpenMessageBox(std::string_view name) {
    auto& boxes = Boxes().boxes;
    auto waiting = std::find_if(boxes.rbegin(), boxes.rend(),
                                [](const OpenBox& open) { return !open.answered; });
    if (waiting == boxes.rend()) return BoxAnswer::NoBoxOpen;
    int id = ButtonNamed(*waiting->buttons, name);
    HWND button = id != 0 ? GetDlgItem(waiting->box, id) : 0;
    if (button == 0) return BoxAnswer::NoSuchButton;
    waiting->answered = true;
    PressButton(waiting->box, button, id);
    return BoxAnswer::Pressed;
}

bool MessageBoxWaiting(std::string_view text) {
    auto holds = [text](const std::string& field) { return field.find(text) != std::string::npos; };
    return std::any_of(Boxes().boxes.begin(), Boxes().boxes.end(), [&](const OpenBox& open) {
        return !open.answered && (holds(open.title) || holds(open.text));
    });
}

} // namespace win16::user

using namespace win16::user;

int WINAPI MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const ButtonSet& buttons = ButtonsOf(type);
    size_t defaultIndex = (type & MB_DEFMASK) >> 8;
    if (defaultIndex >= buttons.ids.size()) defaultIndex = 0;
    int defaultId = buttons.ids[defaultIndex];
    std::string_view title = caption != nullptr ? caption : "Error";
    std::string_view body = text != nullptr ? text : "";
    Window* ownerWindow = FindWindowRecord(owner);
    HWND top = ownerWindow != nullptr ? TopLevelOf(*ownerWindow).handle : 0;

    int answer = 0;
    // On a headless display with nothing of the script left to answer it, nobody can see the
    // box or press its buttons, and it would answer its default at its first idle moment: it
    // answers so as it opens, without a window laid out and drawn for nobody and without a
    // modal loop. A run that reads many outside files or streams meets such boxes often.
    HWND box = Headless() && !win16::harness::ScriptMayAnswerBoxes()
                   ? 0
                   : MakeBox(top, body, title, type, buttons, defaultId);
    if (box != 0) {
        // The script learns of the box once it stands on the screen with its owner disabled,
        // when the loop first goes idle; an answer it kept for the next box is pressed then.
        bool noted = false;
        answer = RunModalDialog(box, top, MSGF_MESSAGEBOX, [&] {
            if (!noted) {
                noted = true;
                win16::harness::NoteMessageBoxOpened(title, body);
            }
            // Nobody is there to answer: once what is queued has been seen to, the default
            // button answers, instead of a wait for input that will not come.
            const OpenBox* open = FindOpenBox(box);
            if (open != nullptr && !open->answered && !win16::harness::ScriptPending() &&
                Headless())
                EndDialog(box, defaultId);
        });
        // A box the user answered before the loop went idle was still open for a moment.
        if (!noted) win16::harness::NoteMessageBoxOpened(title, body);
        std::erase_if(Boxes().boxes, [box](const OpenBox& open) { return open.box == box; });
    }
    // A box that was not shown, or that went away unanswered, answers its default.
    if (answer <= 0) answer = defaultId;
    win16::harness::Journal("messagebox", {{"title", title},
                                           {"text", body},
                                           {"buttons", buttons.name},
                                           {"icon", IconOf(type)},
                                           {"owner", static_cast<long long>(owner)},
                                           {"answer", NameOf(answer)}});
    return answer;
}
