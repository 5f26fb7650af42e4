// MessageBox as a window: answered by the script's "answer" through a click on its button, by
// the default button at once when headless with nothing in the script, by the script's keys
// otherwise; its journal line; and while it is open, a real dialog centred on the screen with
// its icon, text and buttons, the owner disabled and every message past MSGF_MESSAGEBOX.
#include "ui_fixture.h"

#include "harness/script.h"
#include "support/test_support.h"

namespace {

using namespace ui_tests;
using testing_support::JournalRecorder;
using testing_support::JsonField;

struct AnswerCase {
    const char* name;
    UINT type;
    std::vector<std::string> script;
    int answer;
    const char* buttons;
    const char* icon;
};

TEST_F(UiTest, AMessageBoxIsAnsweredByTheScriptOrByItsDefault) {
    static const AnswerCase cases[] = {
        {"answer NO", MB_YESNO | MB_ICONQUESTION, {"answer NO"}, IDNO, "YESNO", "question"},
        {"answer in lower case", MB_OKCANCEL, {"answer cancel"}, IDCANCEL, "OKCANCEL", "none"},
        {"headless default",
         MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION,
         {},
         IDNO,
         "YESNOCANCEL",
         "exclamation"},
        {"an answer the box does not offer",
         MB_OK | MB_ICONHAND,
         {"answer RETRY"},
         IDOK,
         "OK",
         "hand"},
        {"keys of the script",
         MB_ABORTRETRYIGNORE | MB_ICONASTERISK,
         {"key RIGHT", "key SPACE"},
         IDRETRY,
         "ABORTRETRYIGNORE",
         "asterisk"},
        {"Escape cancels", MB_RETRYCANCEL, {"key ESCAPE"}, IDCANCEL, "RETRYCANCEL", "none"},
        {"Escape on a box with only OK", MB_OK, {"key ESCAPE"}, IDOK, "OK", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& line : c.script) win16::harness::AddScriptLine(line);
        JournalRecorder journal;
        EXPECT_EQ(MessageBox(0, "Hello", "Title", c.type), c.answer);
        ASSERT_EQ(journal.MessageTexts(), (std::vector<std::string>{"Hello"}));
        std::string line;
        for (const auto& l : journal.lines())
            if (JsonField(l, "event") == "messagebox") line = l;
        EXPECT_EQ(JsonField(line, "title"), "Title");
        EXPECT_EQ(JsonField(line, "buttons"), c.buttons);
        EXPECT_EQ(JsonField(line, "icon"), c.icon);
        EXPECT_NE(line.find("\"owner\":0"), std::string::npos) << line;
        const char* names[] = {"", "OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO"};
        EXPECT_EQ(JsonField(line, "answer"), names[c.answer]);
        EXPECT_TRUE(win16::harness::ScriptFinished());
        EXPECT_EQ(FindWindow("#32770", nullptr), 0) << "the box is gone";
    }
}

struct Seen {
    std::vector<int> codes;
    bool ownerEnabled = true;
    RECT box{};
    RECT yes{}, no{};
    int statics = 0;
    std::string text;
};

Seen& Watched() {
    static Seen seen;
    return seen;
}

HWND WatchedOwner = 0;

LRESULT CALLBACK WatchBox(int code, WPARAM, LPARAM) {
    Seen& seen = Watched();
    seen.codes.push_back(code);
    if (seen.codes.size() != 1) return 0;
    seen.ownerEnabled = IsWindowEnabled(WatchedOwner);
    HWND box = FindWindow("#32770", "Question");
    if (box == 0) return 0;
    GetWindowRect(box, &seen.box);
    GetWindowRect(GetDlgItem(box, IDYES), &seen.yes);
    GetWindowRect(GetDlgItem(box, IDNO), &seen.no);
    for (HWND c = GetWindow(box, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[16];
        GetClassName(c, cls, sizeof cls);
        if (std::string(cls) != "STATIC") continue;
        ++seen.statics;
        char text[64];
        GetWindowText(c, text, sizeof text);
        if (text[0] != '\0') seen.text = text;
    }
    return 0;
}

TEST_F(UiTest, WhileItIsOpenTheMessageBoxIsARealDialog) {
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    WatchedOwner = owner;
    Watched() = Seen{};
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, WatchBox, kInstance, GetCurrentTask());
    win16::harness::AddScriptLine("answer YES");
    JournalRecorder journal;
    EXPECT_EQ(MessageBox(owner, "Save setup?", "Question", MB_YESNO | MB_ICONQUESTION), IDYES);
    UnhookWindowsHookEx(hook);
    const Seen& seen = Watched();
    ASSERT_FALSE(seen.codes.empty());
    for (int code : seen.codes) EXPECT_EQ(code, MSGF_MESSAGEBOX);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Centred on the screen, the buttons side by side at the same height, icon and text.
    int width = seen.box.right - seen.box.left, height = seen.box.bottom - seen.box.top;
    EXPECT_LE(std::abs(seen.box.left - (GetSystemMetrics(SM_CXSCREEN) - width) / 2), 1);
    EXPECT_LE(std::abs(seen.box.top - (GetSystemMetrics(SM_CYSCREEN) - height) / 2), 1);
    EXPECT_EQ(seen.yes.top, seen.no.top);
    EXPECT_LT(seen.yes.right, seen.no.left);
    EXPECT_EQ(seen.statics, 2) << "the icon and the text";
    EXPECT_EQ(seen.text, "Save setup?");
    std::string line;
    for (const auto& l : journal.lines())
        if (JsonField(l, "event") == "messagebox") line = l;
    EXPECT_NE(line.find("\"owner\":" + std::to_string(owner)), std::string::npos) << line;
    EXPECT_EQ(JsonField(line, "answer"), "YES");
}

// Headless with nothing of the script left, nobody can see the box or answer it: it answers its
// default as it opens, journaled, without a window or a modal loop, so a message posted before
// it is still queued after it.
TEST_F(UiTest, AnUnseenMessageBoxIsAnsweredWithoutAWindow) {
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    Watched() = Seen{};
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, WatchBox, kInstance, GetCurrentTask());
    PostMessage(owner, WM_USER + 7, 0, 0);
    JournalRecorder journal;
    EXPECT_EQ(MessageBox(owner, "Unknown mail format", "Postlet", MB_OKCANCEL | MB_DEFBUTTON2),
              IDCANCEL);
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(Watched().codes.empty()) << "no modal loop ran";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(journal.MessageTexts(), (std::vector<std::string>{"Unknown mail format"}));
    MSG msg{};
    EXPECT_TRUE(PeekMessage(&msg, owner, WM_USER + 7, WM_USER + 7, PM_REMOVE));
}

} // namespace
