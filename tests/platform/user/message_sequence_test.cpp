// The message-order comparison that the window tests rest on: a recorded list matches only the
// expectation that names every message in order with how it came, optional entries may be
// missing, and the parameters are checked where an entry asks. And the recording itself: what
// the queue hands out is posted, what DefWindowProc sends is defwinproc.
#include "window_fixture.h"

namespace {

using namespace window_tests;

// A recorded list, an expectation and whether SequenceIs must accept the pair. The lists are
// written by hand, so the comparison is tested apart from the recording.
struct SequenceCase {
    const char* name;
    std::vector<Recorded> recorded;
    std::vector<ExpectedMessage> expected;
    bool matches;
};

TEST(MessageSequence, MatchesOnlyTheOrderItDescribes) {
    // The handles are plain numbers that are only compared; no window stands behind them.
    const HWND a = 0x40, b = 0x42;
    // The list most cases share. The WM_SIZE lParam 0x00140032 holds width 50 in the low word and
    // height 20 in the high word; the wrong-lParam case swaps the two.
    const std::vector<Recorded> created = {
        {a, WM_NCCREATE, 0, 0, sent},
        {a, WM_CREATE, 0, 0, sent},
        {a, WM_SIZE, SIZE_RESTORED, 0x00140032, sent | defwinproc},
        {a, WM_PAINT, 0, 0, posted}};
    // Most failing cases change one thing in a matching expectation. In the case of the optional
    // entry that came, WM_SIZE lacks defwinproc, so it does not match and is skipped as optional.
    // The WM_PAINT entry then meets the recorded WM_SIZE and the comparison stops. With nothing
    // recorded, the main loop never runs and the trailing loop steps over the optional entries.
    const SequenceCase cases[] = {
        {"the same order",
         created,
         {{WM_NCCREATE, sent},
          {WM_CREATE, sent},
          {WM_SIZE, sent | defwinproc | wparam | lparam, SIZE_RESTORED, 0x00140032},
          {WM_PAINT, posted}},
         true},
        {"optional entries may be missing anywhere",
         created,
         {{WM_GETMINMAXINFO, sent | optional},
          {WM_NCCREATE, sent},
          {WM_CREATE, sent},
          {WM_MOVE, sent | optional},
          {WM_SIZE, sent | defwinproc},
          {WM_PAINT, posted},
          {WM_ERASEBKGND, sent | optional}},
         true},
        {"an optional entry that came is still checked",
         created,
         {{WM_NCCREATE, sent}, {WM_CREATE, sent}, {WM_SIZE, sent | optional}, {WM_PAINT, posted}},
         false},
        {"sent is not posted",
         created,
         {{WM_NCCREATE, sent}, {WM_CREATE, sent}, {WM_SIZE, sent | defwinproc}, {WM_PAINT, sent}},
         false},
        {"defwinproc must be said",
         created,
         {{WM_NCCREATE, sent}, {WM_CREATE, sent}, {WM_SIZE, sent}, {WM_PAINT, posted}},
         false},
        {"a wrong wParam",
         created,
         {{WM_NCCREATE, sent},
          {WM_CREATE, sent},
          {WM_SIZE, sent | defwinproc | wparam, SIZE_MINIMIZED},
          {WM_PAINT, posted}},
         false},
        {"a wrong lParam",
         created,
         {{WM_NCCREATE, sent},
          {WM_CREATE, sent},
          {WM_SIZE, sent | defwinproc | lparam, 0, 0x00320014},
          {WM_PAINT, posted}},
         false},
        {"a message left out",
         created,
         {{WM_NCCREATE, sent}, {WM_SIZE, sent | defwinproc}, {WM_PAINT, posted}},
         false},
        {"a message that never came",
         created,
         {{WM_NCCREATE, sent},
          {WM_CREATE, sent},
          {WM_SIZE, sent | defwinproc},
          {WM_PAINT, posted},
          {WM_NCPAINT, sent}},
         false},
        {"two messages swapped",
         created,
         {{WM_CREATE, sent}, {WM_NCCREATE, sent}, {WM_SIZE, sent | defwinproc}, {WM_PAINT, posted}},
         false},
        {"nothing expected and nothing came", {}, {}, true},
        {"nothing came but optional ones", {}, {{WM_PAINT, posted | optional}}, true},
        {"an entry that says neither sent nor posted",
         {{a, WM_CREATE, 0, 0, sent}},
         {{WM_CREATE, 0}},
         false},
        {"the window where an entry names it",
         {{a, WM_DESTROY, 0, 0, sent}, {b, WM_DESTROY, 0, 0, sent}},
         {{WM_DESTROY, sent, 0, 0, b}, {WM_DESTROY, sent, 0, 0, a}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result is taken as a plain bool, so a mismatch that a case expects does not fail the
        // test.
        EXPECT_EQ(static_cast<bool>(SequenceIs(c.recorded, c.expected)), c.matches);
    }
}

TEST(MessageSequence, AMismatchListsBothSides) {
    // WM_CREATE matches on both sides, so both positions stand at 1 when WM_PAINT meets WM_SIZE.
    // WM_SIZE is not optional and cannot be skipped.
    auto result = SequenceIs({{0x40, WM_CREATE, 0, 0, sent}, {0x40, WM_PAINT, 0, 0, posted}},
                             {{WM_CREATE, sent}, {WM_SIZE, sent | wparam, SIZE_MAXIMIZED}});
    ASSERT_FALSE(result);
    std::string text = result.message();
    EXPECT_NE(text.find("expected entry 1, recorded message 1"), std::string::npos) << text;
    // A recorded message is printed with its window and both parameters, whatever was expected of
    // it.
    EXPECT_NE(text.find("WM_PAINT to 0x40 posted"), std::string::npos) << text;
    // An expected entry shows a parameter only when its flag asks for it, and no window when none
    // was given. SIZE_MAXIMIZED is 2.
    EXPECT_NE(text.find("WM_SIZE sent wParam=0x2"), std::string::npos) << text;
}

TEST_F(WindowTest, RecordingTellsPostedSentAndDefWindowProc) {
    HWND hwnd = Make(WS_OVERLAPPEDWINDOW);
    Log().clear();
    // Posted first but recorded second: it waits in the queue until Pump, while SendMessage calls
    // the procedure at once.
    PostMessage(hwnd, WM_USER + 1, 7, 0);
    SendMessage(hwnd, WM_USER + 2, 0, 0);
    // DefWindowProc answers WM_SYSCOMMAND SC_CLOSE by sending WM_CLOSE, which destroys.
    Pump();
    // This must come after Pump, because it destroys the window and the posted message would then
    // have no window to go to.
    SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // WM_DESTROY and WM_NCDESTROY carry defwinproc too, since the window is destroyed while
    // DefWindowProc is still running. The handle serves here only to pick out the records, as the
    // window is gone.
    EXPECT_TRUE(SequenceIs(SequenceOf(hwnd), {{WM_USER + 2, sent},
                                              {WM_USER + 1, posted | wparam, 7},
                                              {WM_SYSCOMMAND, sent | wparam, SC_CLOSE},
                                              {WM_CLOSE, sent | defwinproc},
                                              {WM_DESTROY, sent | defwinproc},
                                              {WM_NCDESTROY, sent | defwinproc}}));
}

} // namespace
