// The help window (help_window.h). Its state is the viewer's own, in one record: the windows,
// the page shown and the pages before it. A page holds its document, so a page on the history
// stays readable after the program has asked for another file.
#include "winhelp/help_window.h"

#include "user/nonclient.h"
#include "user/ui_paint.h"
#include "winhelp/topic_view.h"

#include "help_on_help.h" // written by the help compiler from help_on_help.hlt

#include <algorithm>
#include <vector>

namespace win16::winhelp {
namespace {

// Shows one page at a time in a single frame and remembers the pages left. ShowHelpPage opens the
// frame when needed and, like Contents, jumps and How to Use Help, goes through Go, which saves
// the current page before Show replaces it. Back takes a page off the history and calls Show
// directly, so it saves nothing. Buttons, menu items and the C and B keys meet in Command, while a
// jump reaches the frame as a kFollowJump message. Destroying the frame clears the shared record.
constexpr char kFrameClass[] = "HelpViewer";
constexpr int kBarHeight = 32;
constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 24;

// The topic is an index into the document's topics, but contents is a context number that has to
// be looked up. The scroll position is filled in when the page is left.
struct Page {
    std::shared_ptr<const HelpDocument> document;
    std::string file;
    size_t topic = 0;
    uint32_t contents = 0;
    int scroll = 0;
};

struct Viewer {
    HWND frame = 0;
    HWND view = 0;
    HWND back = 0;
    Page current;
    std::vector<Page> history;
};

// A reset assigns into this same object, so a reference taken earlier stays valid but then sees
// empty fields and zero handles.
Viewer& State() {
    static Viewer viewer;
    return viewer;
}

// The history is long enough for any reading, and never grows without end.
constexpr size_t kHistoryLimit = 200;

// Expects a document and a topic index within it. The Back button follows the history as it
// stands, so callers change the history first.
void Show(const Page& page) {
    Viewer& v = State();
    v.current = page;
    const Topic& topic = page.document->topics[page.topic];
    const std::string& title = page.document->title;
    SetWindowText(v.frame, title.empty() ? "Help" : title.c_str());
    // The view gets a pointer into the document, which v.current, set above, keeps alive while the
    // page is shown.
    ShowTopicInView(v.view, &topic, page.scroll);
    EnableWindow(v.back, !v.history.empty());
}

void Go(Page next) {
    Viewer& v = State();
    if (v.current.document) {
        // The view knows how far the user has scrolled; the page holds only the position it was
        // opened at. Saved here, Back returns to the same place.
        v.current.scroll = TopicViewScroll(v.view);
        v.history.push_back(v.current);
        // The push that makes 201 pages drops the oldest one.
        if (v.history.size() > kHistoryLimit) v.history.erase(v.history.begin());
    }
    Show(next);
}

void GoBack() {
    Viewer& v = State();
    if (v.history.empty()) return;
    // Taken out before pop_back destroys the entry. The page being left is not kept, so there is
    // no way forward again.
    Page previous = std::move(v.history.back());
    v.history.pop_back();
    Show(previous);
}

void GoContents() {
    Viewer& v = State();
    if (!v.current.document) return;
    Page next = v.current;
    // Stands when the document has no topic with the contents number: the first topic is shown
    // instead.
    next.topic = 0;
    next.scroll = 0;
    const Topic* contents = v.current.document->FindContext(v.current.contents);
    if (contents != nullptr)
        next.topic = static_cast<size_t>(contents - v.current.document->topics.data());
    Go(next);
}

void FollowJump(uint32_t target) {
    Viewer& v = State();
    if (!v.current.document) return;
    const Topic* topic = v.current.document->FindContext(target);
    // The page and the history stay as they are.
    if (topic == nullptr) {
        MessageBeep(0);
        return;
    }
    // A copy of the current page, so a jump keeps the document, the file name and the contents
    // number.
    Page next = v.current;
    next.topic = static_cast<size_t>(topic - v.current.document->topics.data());
    next.scroll = 0;
    Go(next);
}

void Place(HWND frame) {
    Viewer& v = State();
    RECT client{};
    GetClientRect(frame, &client);
    // (32 - 24) / 2 puts the buttons 4 pixels down. Back begins at 6 + 76 + 4 = 86.
    int y = (kBarHeight - kButtonHeight) / 2;
    MoveWindow(GetDlgItem(frame, kContentsButton), 6, y, kButtonWidth, kButtonHeight, TRUE);
    MoveWindow(v.back, 6 + kButtonWidth + 4, y, kButtonWidth, kButtonHeight, TRUE);
    // The view starts at 33, one pixel below the bar, which leaves row 32 for the line PaintBar
    // draws. A frame lower than the bar gives a height of 0, not a negative one.
    MoveWindow(v.view, 0, kBarHeight + 1, client.right, std::max(0, client.bottom - kBarHeight - 1),
               TRUE);
}

void PaintBar(HWND frame) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(frame, &ps);
    if (dc == 0) return;
    RECT client{};
    GetClientRect(frame, &client);
    user::FillSys(dc, user::MakeRect(0, 0, client.right, kBarHeight), COLOR_BTNFACE);
    user::HorizontalLine(dc, 0, client.right, kBarHeight, COLOR_WINDOWFRAME);
    EndPaint(frame, &ps);
}

void Command(HWND frame, int id) {
    switch (id) {
    case kContentsButton:
    case kContentsCommand: GoContents(); break;
    case kBackButton: GoBack(); break;
    case kHowToUseCommand:
        // The page has no file name, and its contents number is 0. Nothing is shown when the
        // built-in help could not be read.
        if (auto howTo = HelpOnHelp()) Go(Page{std::move(howTo), "", 0, 0, 0});
        break;
    // Returns at once, since after the destruction there is no view left to take the focus.
    case kExitCommand: DestroyWindow(frame); return;
    default: return;
    }
    // The text keeps the keyboard, so that Escape, Tab and the scrolling keys reach it.
    if (IsWindow(State().view)) SetFocus(State().view);
}

LRESULT CALLBACK FrameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    Viewer& v = State();
    switch (message) {
    case WM_PAINT: PaintBar(frame); return 0;
    case WM_SIZE: Place(frame); return 0;
    case WM_COMMAND: Command(frame, wParam); return 0;
    case kFollowJump: FollowJump(static_cast<uint32_t>(lParam)); return 0;
    case WM_SETFOCUS:
        // The frame itself does nothing with the scrolling keys, so it passes the focus on
        // whenever it receives it.
        if (IsWindow(v.view)) SetFocus(v.view);
        return 0;
    case WM_CHAR:
        // C and B press the buttons of the bar, as in Windows' help.
        if (wParam == 'c' || wParam == 'C') Command(frame, kContentsButton);
        // A key does not pass through the button, so its greyed state has to be asked for here.
        if ((wParam == 'b' || wParam == 'B') && IsWindowEnabled(v.back))
            Command(frame, kBackButton);
        return 0;
    case WM_DESTROY:
        // Forgets the pages and the handles together, however the window came to be closed. A
        // frame not yet recorded leaves the state alone.
        if (frame == v.frame) v = Viewer{};
        return 0;
    default: return DefWindowProc(frame, message, wParam, lParam);
    }
}

// The popups belong to the bar once they are appended, and the bar to the frame that is made with
// it, so neither needs a handle kept.
HMENU MakeMenuBar() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU help = CreatePopupMenu();
    AppendMenu(file, MF_STRING, kExitCommand, "E&xit");
    AppendMenu(help, MF_STRING, kContentsCommand, "&Contents");
    AppendMenu(help, MF_STRING, kHowToUseCommand, "&How to Use Help");
    AppendMenu(bar, MF_POPUP, static_cast<UINT>(file), "&File");
    AppendMenu(bar, MF_POPUP, static_cast<UINT>(help), "&Help");
    return bar;
}

// Makes the frame and its children but does not show them; the caller first puts a page in. The
// classes are registered on the first call only.
bool Open() {
    static bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kFrameClass;
        user::RegisterSystemClass(wc);
        RegisterTopicViewClass();
        return true;
    }();
    (void)registered;
    Viewer& v = State();
    const user::ScreenSize& screen = user::Screen();
    int width = std::min<int>(520, screen.width), height = std::min<int>(440, screen.height);
    // On a 640 by 480 screen the window is 520 by 440, at x = 640 - 520 - 24 = 96 and y = 24. On a
    // smaller one it shrinks to the screen and sits at its edge.
    int x = std::max(0, screen.width - width - 24), y = std::min<int>(24, screen.height - height);
    HMENU bar = MakeMenuBar();
    v.frame = CreateWindowEx(0, kFrameClass, "Help", WS_OVERLAPPEDWINDOW, x, std::max(0, y), width,
                             height, 0, bar, 0, nullptr);
    if (v.frame == 0) {
        // No window took the menu over, so it has to be destroyed here.
        DestroyMenu(bar);
        return false;
    }
    CreateWindowEx(0, "BUTTON", "&Contents", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0,
                   v.frame, static_cast<HMENU>(kContentsButton), 0, nullptr);
    v.back = CreateWindowEx(0, "BUTTON", "&Back", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0,
                            v.frame, static_cast<HMENU>(kBackButton), 0, nullptr);
    v.view = CreateWindowEx(0, kTopicViewClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 0, 0,
                            v.frame, static_cast<HMENU>(kTopicView), 0, nullptr);
    if (v.back == 0 || v.view == 0) {
        // FrameProc answers the destruction by clearing the record, so a later call starts afresh.
        DestroyWindow(v.frame);
        return false;
    }
    // The children were made with no size and get their places here.
    Place(v.frame);
    return true;
}

} // namespace

bool ShowHelpPage(std::shared_ptr<const HelpDocument> document, const std::string& file,
                  size_t topic, uint32_t contents) {
    // Tested before anything opens, because Show indexes the topics without a check.
    if (!document || topic >= document->topics.size()) return false;
    Viewer& v = State();
    bool opened = v.frame != 0 && IsWindow(v.frame);
    if (!opened && !Open()) return false;
    // The page goes in before the window is shown, so that a new window appears with its text.
    Go(Page{std::move(document), file, topic, contents, 0});
    if (!opened)
        ShowWindow(v.frame, SW_SHOWNORMAL);
    else {
        // A minimized window would stay an icon if it were only brought to the top.
        if (IsIconic(v.frame)) ShowWindow(v.frame, SW_RESTORE);
        BringWindowToTop(v.frame);
        SetActiveWindow(v.frame);
    }
    UpdateWindow(v.frame);
    SetFocus(v.view);
    return true;
}

ShownPage CurrentHelpPage() {
    const Viewer& v = State();
    if (v.frame == 0 || !v.current.document) return {};
    // The topic pointer reaches into the document of the current page and does not keep it alive,
    // so it should be used before the page changes or the window closes.
    return ShownPage{v.current.file, &v.current.document->topics[v.current.topic]};
}

HWND HelpWindow() {
    return State().frame;
}

void CloseHelpWindow() {
    if (State().frame != 0) DestroyWindow(State().frame);
    // Clears the record also when there was no frame to destroy. After a destruction it repeats
    // what WM_DESTROY did, which does no harm.
    State() = Viewer{};
}

// Read once, on the first call, and then shared by every page that shows it. A failure is kept
// too: later calls answer null without trying again.
std::shared_ptr<const HelpDocument> HelpOnHelp() {
    static const std::shared_ptr<const HelpDocument> document = [] {
        ReadResult read = ReadHelpFile(HELP_ON_HELP);
        return read.document ? std::make_shared<const HelpDocument>(std::move(*read.document))
                             : nullptr;
    }();
    return document;
}

} // namespace win16::winhelp
