// The help viewer through WinHelp and the real input path: a request opens the one help window
// at the topic asked for and later requests reuse it; jumps are followed by click and by
// keyboard, Back and Contents retrace the way, Escape and HELP_QUIT close it; every context
// number that the program uses opens its topic of POSTLET.HLP; and a file that is missing, not
// a help file or damaged is told in a message box and opens nothing.
#include "../user/ui_fixture.h"

#include "dos/dos_namespace.h"
#include "harness/journal.h"
#include "harness/script.h"
#include "support/test_support.h"
#include "win16/resource.h"
#include "winhelp/compiler/help_source.h"
#include "winhelp/help_window.h"
#include "winhelp/topic_view.h"

#include <fstream>
#include <sstream>

namespace {

using namespace ui_tests;
using win16::winhelp::CurrentHelpPage;
using win16::winhelp::HelpWindow;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A help file compiled from a source of the fixtures, in a folder of the test's own.
class HelpTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        auto parsed = win16::winhelp::ParseHelpSource(
            ReadFile(std::filesystem::path(POSTLET_FIXTURES) / "help" / "jumps.hlt"));
        ASSERT_TRUE(parsed.errors.empty());
        auto bytes = win16::winhelp::WriteHelpFile(parsed.document);
        ASSERT_TRUE(bytes);
        bytes_ = *bytes;
        file_ = Place("TEST.HLP", bytes_);
    }
    void TearDown() override {
        WinHelp(0, file_.c_str(), HELP_QUIT, 0);
        UiTest::TearDown();
    }

    // Writes the bytes as a file of the folder and answers its DOS path.
    std::string Place(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string text(bytes.begin(), bytes.end());
        return win16::dos::HostToDos(dir_.Write(name, text));
    }

    static std::string Title() {
        auto page = CurrentHelpPage();
        return page.topic != nullptr ? page.topic->title : "(none)";
    }
    static HWND View() { return GetDlgItem(HelpWindow(), win16::winhelp::kTopicView); }
    // Clicks the first word of the jump to `target` in the text as it shows now.
    static void ClickJump(uint32_t target) {
        for (const auto& jump : win16::winhelp::VisibleJumps(View()))
            if (jump.target == target) {
                POINT p{static_cast<int16_t>(jump.rect.left + 2),
                        static_cast<int16_t>((jump.rect.top + jump.rect.bottom) / 2)};
                ClientToScreen(View(), &p);
                Click(p.x, p.y);
                Pump();
                return;
            }
        ADD_FAILURE() << "no jump to " << target << " is shown";
    }
    static void ClickButton(int id) {
        RECT r;
        GetWindowRect(GetDlgItem(HelpWindow(), id), &r);
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Pump();
    }

    testing_support::TempDir dir_;
    std::vector<uint8_t> bytes_;
    std::string file_;
};

TEST_F(HelpTest, EachRequestIsJournaledWithItsFileCommandAndContext) {
    testing_support::JournalRecorder journal;
    EXPECT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTEXT, 20));
    ASSERT_FALSE(journal.lines().empty());
    const std::string& line = journal.lines()[0];
    EXPECT_EQ(line.substr(line.find("\"event\"")),
              "\"event\":\"help\",\"file\":" + win16::harness::JsonQuote(file_) +
                  ",\"command\":\"context\",\"context\":20}");
}

TEST_F(HelpTest, ARequestOpensTheTopicAndLaterOnesReuseTheWindow) {
    testing_support::JournalRecorder journal;
    EXPECT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTEXT, 20));
    HWND window = HelpWindow();
    ASSERT_NE(window, 0);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(Title(), "Second Page");
    char caption[40];
    GetWindowText(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "Test Help");
    EXPECT_NE(GetMenu(window), 0) << "the help window has a menu bar";

    EXPECT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTENTS, 0));
    EXPECT_EQ(HelpWindow(), window) << "the same window answers";
    EXPECT_EQ(Title(), "First Page");
    EXPECT_TRUE(WinHelp(0, file_.c_str(), HELP_SETCONTENTS, 30));
    EXPECT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTENTS, 0));
    EXPECT_EQ(Title(), "Long Page");

    EXPECT_TRUE(WinHelp(0, file_.c_str(), HELP_QUIT, 0));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(HelpWindow(), 0);
    // Each request is journaled, the one that closes too.
    std::vector<std::string> commands;
    for (const auto& line : journal.lines())
        if (testing_support::JsonField(line, "event") == "help")
            commands.push_back(testing_support::JsonField(line, "command"));
    EXPECT_EQ(commands,
              (std::vector<std::string>{"context", "contents", "setcontents", "contents", "quit"}));
}

TEST_F(HelpTest, JumpsByMouseAndKeyboardAndBackRetraceTheWay) {
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTENTS, 0));
    HWND back = GetDlgItem(HelpWindow(), win16::winhelp::kBackButton);
    EXPECT_FALSE(IsWindowEnabled(back)) << "nothing to go back to yet";

    ClickJump(20);
    EXPECT_EQ(Title(), "Second Page");
    EXPECT_TRUE(IsWindowEnabled(back));
    // Tab marks the only jump of this page, Enter follows it.
    Keys({VK_TAB, VK_RETURN});
    Pump();
    EXPECT_EQ(Title(), "First Page");

    ClickButton(win16::winhelp::kBackButton);
    EXPECT_EQ(Title(), "Second Page");
    ClickButton(win16::winhelp::kBackButton);
    EXPECT_EQ(Title(), "First Page");
    EXPECT_FALSE(IsWindowEnabled(back));

    // Contents is one more step that Back undoes; the B key is the Back button too.
    ClickJump(30);
    ClickButton(win16::winhelp::kContentsButton);
    EXPECT_EQ(Title(), "First Page");
    Keys({'B'});
    Pump();
    EXPECT_EQ(Title(), "Long Page");
}

TEST_F(HelpTest, ALongTopicScrollsAndBackReturnsToWhereItWas) {
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTEXT, 30));
    HWND view = View();
    int low = 0, high = 0;
    GetScrollRange(view, SB_VERT, &low, &high);
    ASSERT_GT(high, 0) << "the long page is taller than the window";
    Keys({VK_END});
    Pump();
    EXPECT_EQ(GetScrollPos(view, SB_VERT), high);
    // The jump at the end of the page is in sight now, and leads away; Back comes back there.
    ClickJump(10);
    EXPECT_EQ(Title(), "First Page");
    EXPECT_EQ(GetScrollPos(view, SB_VERT), 0);
    ClickButton(win16::winhelp::kBackButton);
    EXPECT_EQ(Title(), "Long Page");
    EXPECT_EQ(GetScrollPos(View(), SB_VERT), high);
    Keys({VK_HOME});
    Pump();
    EXPECT_EQ(GetScrollPos(view, SB_VERT), 0);
}

TEST_F(HelpTest, EscapeAndFileExitCloseTheWindow) {
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTENTS, 0));
    Keys({VK_ESCAPE});
    Pump();
    EXPECT_EQ(HelpWindow(), 0);

    // File, Exit from the menu bar by the keyboard: Alt+F opens File, X chooses Exit.
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTENTS, 0));
    AltKey('F');
    Keys({'X'});
    Pump();
    EXPECT_EQ(HelpWindow(), 0);
}

TEST_F(HelpTest, HelpOnHelpShowsTheViewersOwnHelp) {
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_HELPONHELP, 0));
    EXPECT_EQ(Title(), "How to Use Help");
    EXPECT_EQ(CurrentHelpPage().file, "");
}

// A dialog that asks for help as the program's dialogs do, while it runs modally.
constexpr HINSTANCE kHelpDialogModule = 0x3180;
const DLGITEMTEMPLATE16 kHelpDialogItems[] = {
    {"BUTTON", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 10, 50, 14, IDOK, "OK"},
    {"BUTTON", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 62, 10, 50, 14, 101, "&Help"},
};
const DLGTEMPLATE16 kHelpDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                   10,
                                   10,
                                   120,
                                   40,
                                   "Asks for help",
                                   8,
                                   "Helv",
                                   kHelpDialogItems,
                                   2};
const Win16Resource kHelpDialogResources[] = {
    {RT_DIALOG, "HELPDLG", &kHelpDialog, sizeof kHelpDialog},
    {0, nullptr, nullptr, 0},
};

std::string& HelpDialogFile() {
    static std::string file;
    return file;
}
bool& HelpClosedWhileDialogRan() {
    static bool closed = false;
    return closed;
}

BOOL CALLBACK HelpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && wParam == 101) {
        WinHelp(dialog, HelpDialogFile().c_str(), HELP_CONTEXT, 20);
        return TRUE;
    }
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        HelpClosedWhileDialogRan() = HelpWindow() == 0;
        EndDialog(dialog, wParam);
        return TRUE;
    }
    return FALSE;
}

TEST_F(HelpTest, HelpAskedForByAModalDialogTakesItsOwnKeys) {
    RegisterResources(kHelpDialogModule, kHelpDialogResources);
    HelpDialogFile() = file_;
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The dialog's Help button opens the help window, which takes the keyboard: the first Escape
    // reaches it and closes it; the second reaches the dialog, still open, and cancels it.
    win16::harness::AddScriptLine("control 101 click");
    win16::harness::AddScriptLine("key ESCAPE");
    win16::harness::AddScriptLine("key ESCAPE");
    EXPECT_EQ(DialogBox(kHelpDialogModule, "HELPDLG", owner, HelpDialogProc), IDCANCEL);
    EXPECT_TRUE(HelpClosedWhileDialogRan());
    EXPECT_EQ(HelpWindow(), 0);
}

struct BadFileCase {
    const char* name;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> spoil; // null: the file is missing
    const char* text;                                                // with %s for the path
};

TEST_F(HelpTest, AMissingOrDamagedFileIsToldInABox) {
    const BadFileCase cases[] = {
        {"missing", nullptr, "Cannot find the help file %s."},
        {"text",
         [](auto) {
             return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'};
         },
         "%s is not a Windows help file."},
        {"empty", [](auto) { return std::vector<uint8_t>{}; }, "%s is not a Windows help file."},
        {"cut",
         [](auto b) {
             b.resize(b.size() / 2);
             return b;
         },
         "The help file %s is damaged."},
        {"changed",
         [](auto b) {
             b[b.size() / 2] ^= 0x20;
             return b;
         },
         "The help file %s is damaged."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = c.spoil ? Place(std::string(c.name) + ".HLP", c.spoil(bytes_))
                                   : win16::dos::HostToDos(dir_.path()) + "\\NONE.HLP";
        testing_support::JournalRecorder journal;
        EXPECT_FALSE(WinHelp(0, file.c_str(), HELP_CONTEXT, 10));
        char expected[300];
        std::snprintf(expected, sizeof expected, c.text, file.c_str());
        EXPECT_EQ(journal.MessageTexts(), (std::vector<std::string>{expected}));
        EXPECT_EQ(HelpWindow(), 0);
    }
    // A context number that the file lacks is told too, and the window that is open stays.
    ASSERT_TRUE(WinHelp(0, file_.c_str(), HELP_CONTEXT, 20));
    testing_support::JournalRecorder journal;
    EXPECT_FALSE(WinHelp(0, file_.c_str(), HELP_CONTEXT, 99));
    EXPECT_EQ(journal.MessageTexts(), (std::vector<std::string>{"The help file " + file_ +
                                                                " has no topic for context 99."}));
    EXPECT_EQ(Title(), "Second Page");
}

} // namespace
