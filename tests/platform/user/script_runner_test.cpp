// The script runner drives the program through the input path: a scripted click reaches the
// window under it as a real click would, "wait" lets the clock run on, "until" waits for a
// journal event, and an "answer" given while no message box is open is kept for the next one
// without holding up the rest.
#include "window_fixture.h"

#include "harness/journal.h"
#include "harness/script_runner.h"
#include "support/test_support.h"

#include "win16/harness.h"

#include <fstream>
#include <sstream>

namespace {

using namespace window_tests;

// Runs the program's loop until `done` or until the clock passes `limitMs`.
void RunUntil(const std::function<bool()>& done, uint32_t limitMs) {
    HWND guard = CreateWindow(kClass, "guard", WS_POPUP, 0, 0, 1, 1, 0, 0, kInstance, nullptr);
    SetTimer(guard, 1, 100, nullptr); // keeps the clock moving, so that no wait lasts forever
    MSG m;
    while (!done() && win16::harness::ClockNow() < limitMs && GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    DestroyWindow(guard);
}

TEST_F(WindowTest, AScriptedClickReachesTheWindowAfterTheWait) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    POINT p{40, 30};
    ClientToScreen(hwnd, &p);
    win16::harness::AddScriptLine("wait 2");
    win16::harness::AddScriptLine("click " + std::to_string(p.x) + " " + std::to_string(p.y));
    DWORD clickedAt = 0;
    Override() = [&](HWND h, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (h == hwnd && m == WM_LBUTTONUP && LOWORD(l) == 40 && HIWORD(l) == 30)
            clickedAt = win16::harness::ClockNow();
        return false;
    };
    RunUntil([&] { return clickedAt != 0; }, 10000);
    EXPECT_EQ(clickedAt, 2000u);
    EXPECT_EQ(Only(hwnd, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_TRUE(win16::harness::ScriptFinished());
}

TEST_F(WindowTest, UntilWaitsForTheJournalEventAndAnAnswerIsKeptForTheNextBox) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetTimer(hwnd, 5, 3000, nullptr);
    SetTimer(hwnd, 6, 5000, nullptr);
    int answer = 0;
    DWORD answeredAt = 0;
    Override() = [&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT&) {
        if (h == hwnd && m == WM_TIMER && w == 5) SetWindowText(hwnd, "Mail waits");
        if (h == hwnd && m == WM_TIMER && w == 6) {
            KillTimer(hwnd, 6);
            answer = MessageBox(hwnd, "Sure?", "Question", MB_YESNO);
            answeredAt = win16::harness::ClockNow();
        }
        return false;
    };
    win16::harness::AddScriptLine("until title Mail waits");
    win16::harness::AddScriptLine("syscommand SC_MINIMIZE");
    win16::harness::AddScriptLine("answer NO");
    EXPECT_TRUE(win16::harness::ScriptPending());
    RunUntil([&] { return IsIconic(hwnd) != 0; }, 20000);
    EXPECT_TRUE(IsIconic(hwnd));
    EXPECT_EQ(win16::harness::ClockNow(), 3000u) << "the minimize came right after the title";
    // No box is open: the runner keeps the answer and the script is done.
    RunUntil([] { return win16::harness::ScriptFinished(); }, 4000);
    EXPECT_TRUE(win16::harness::ScriptFinished());
    EXPECT_FALSE(win16::harness::ScriptPending());
    // The box that opens later takes it, not its default button.
    RunUntil([&] { return answer != 0; }, 20000);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(answeredAt, 5000u);
}

TEST_F(WindowTest, ScriptedKeysAndCloseGoToTheProgramsWindow) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    win16::harness::AddScriptLine("key ENTER");
    win16::harness::AddScriptLine("type ok");
    // Script text is UTF-8, as the host's input: it arrives in the code page, without what the
    // code page lacks.
    win16::harness::AddScriptLine("type é€Ж");
    win16::harness::AddScriptLine("char ü");
    win16::harness::AddScriptLine("close");
    RunUntil([&] { return !IsWindow(hwnd); }, 5000);
    EXPECT_FALSE(IsWindow(hwnd));
    std::string typed;
    for (const auto& r : Only(hwnd, WM_CHAR)) typed += static_cast<char>(r.wParam);
    EXPECT_EQ(typed, "\rok\xE9\x80\xFC");
    EXPECT_EQ(Only(hwnd, WM_CLOSE).size(), 1u);
}

TEST_F(WindowTest, DumpAndScreenshotWriteTheirFiles) {
    testing_support::TempDir dir;
    Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100);
    // The program answers code page text; the file holds its UTF-8.
    RegisterHarnessDump([]() -> const char* { return "{\"count\":3,\"from\":\"J\xF6rg \x80\"}"; });
    auto dump = dir.path() / "state.json";
    auto picture = dir.path() / "screen.png";
    win16::harness::AddScriptLine("dump " + dump.string());
    win16::harness::AddScriptLine("screenshot " + picture.string());
    RunUntil([] { return win16::harness::ScriptFinished(); }, 5000);
    RegisterHarnessDump(nullptr);
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "{\"count\":3,\"from\":\"Jörg €\"}\n");
    std::ifstream png(picture, std::ios::binary);
    char signature[4] = {};
    png.read(signature, 4);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST_F(WindowTest, AnUntilThatNeverComesEndsTheProgramWithCodeThree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            win16::harness::AddScriptLine("until sound never.wav");
            MSG m;
            while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
        },
        ::testing::ExitedWithCode(3), "until sound never.wav: no such event within 3600 seconds");
}

} // namespace

namespace {

TEST_F(WindowTest, SelectPicksALineOfAListOrAComboBoxByTheMouse) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 250);
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 10, 10,
                             100, 80, hwnd, static_cast<HMENU>(50), kInstance, nullptr);
    HWND combo = CreateWindow("COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 150, 10,
                              100, 90, hwnd, static_cast<HMENU>(60), kInstance, nullptr);
    const char* lines[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (const char* line : lines) {
        SendMessage(list, LB_ADDSTRING, 0, POINTER_LPARAM(line));
        SendMessage(combo, CB_ADDSTRING, 0, POINTER_LPARAM(line));
    }
    win16::harness::AddScriptLine("control 50 select 8");
    win16::harness::AddScriptLine("control 60 select 7");
    win16::harness::AddScriptLine("control 60 select 99");
    RunUntil([&] { return win16::harness::ScriptFinished() && GetCapture() == 0; }, 5000);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 8) << "scrolled into view and clicked";
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 7) << "dropped, scrolled and clicked";
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    std::vector<std::pair<HWND, int>> told;
    for (const auto& r : Only(hwnd, WM_COMMAND))
        told.emplace_back(static_cast<HWND>(LOWORD(r.lParam)), HIWORD(r.lParam));
    std::vector<std::pair<HWND, int>> expected = {
        {list, LBN_SETFOCUS},  {list, LBN_SELCHANGE}, {list, LBN_KILLFOCUS}, {combo, CBN_SETFOCUS},
        {combo, CBN_DROPDOWN}, {combo, CBN_CLOSEUP},  {combo, CBN_SELCHANGE}};
    EXPECT_EQ(told, expected) << "the notifications of the user's own clicks, nothing more";
}

} // namespace
