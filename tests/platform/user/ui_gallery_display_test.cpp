// A dialog with every kind of control the program's templates use, shown by the SDL backend on
// an X server of the test's own: the X screen shows the list's selection and scroll bar, a scroll
// bar's shaft in the brush its parent gave, an owner-drawn sample in its owner's colour and a
// grayed label. The picture is kept in the build's screenshots folder
// (docs/controls-dialog.png is one of them, looked at).
#include "ui_fixture.h"

#include "backend/sdl/sdl_backend.h"
#include "gdi/surface.h"
#include "support/test_support.h"
#include "support/xvfb.h"
#include "user/ui_paint.h"
#include "win16/resource.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <thread>

namespace {

using namespace ui_tests;
using namespace std::chrono_literals;

// The test registers a static dialog template under a made-up module handle and creates the dialog
// from it, and the dialog procedure fills and colours the controls. A loop then pumps messages,
// presents the scene and reads the X root window back over a second connection, until four marker
// colours appear in sufficient number or ten seconds pass. DISPLAY and the current backend are
// shared by the whole process, so both are put back before the results are checked.
constexpr HINSTANCE kGalleryModule = 0x3600;
constexpr DWORD kShown = WS_VISIBLE;

// After the style come x, y, width, height and id, in dialog units. Order matters: Tab follows it,
// and the mnemonic of "&Area:" leads to the list box because that is the next control. Button 114
// lies one unit inside frame 113 on each side: 141 = 140 + 1, and 42 = 44 - 2.
const DLGITEMTEMPLATE16 kGalleryItems[] = {
    {"STATIC", SS_RIGHT | kShown, 4, 8, 40, 8, 100, "&Polling"},
    {"EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | kShown, 48, 6, 60, 12, 102, "60"},
    {"STATIC", SS_LEFT | kShown, 112, 8, 30, 8, 103, "seconds"},
    {"STATIC", SS_CENTER | kShown | WS_DISABLED, 4, 22, 104, 8, 104, "Grayed, centred"},
    {"BUTTON", BS_GROUPBOX | kShown, 4, 34, 100, 52, 105, "M&essage source"},
    {"BUTTON", BS_RADIOBUTTON | WS_TABSTOP | kShown, 10, 46, 80, 12, 106, "Disk file"},
    {"BUTTON", BS_RADIOBUTTON | kShown, 10, 58, 80, 12, 107, "POP3"},
    {"BUTTON", BS_CHECKBOX | WS_TABSTOP | kShown, 10, 70, 80, 12, 108, "Alarm on"},
    {"STATIC", SS_LEFT | kShown, 112, 22, 60, 8, 109, "&Area:"},
    {"LISTBOX", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | kShown, 112, 32, 72, 44, 111,
     ""},
    {"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | kShown, 112, 80, 72, 50, 112, ""},
    {"SCROLLBAR", SBS_HORZ | WS_TABSTOP | kShown, 4, 96, 132, 9, 200, ""},
    {"SCROLLBAR", SBS_HORZ | WS_TABSTOP | kShown, 4, 110, 132, 9, 201, ""},
    {"STATIC", SS_BLACKFRAME | kShown, 140, 94, 44, 28, 113, ""},
    {"BUTTON", BS_OWNERDRAW | kShown, 141, 95, 42, 26, 114, ""},
    {"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | kShown, 188, 6, 40, 14, IDOK, "&OK"},
    {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP | kShown, 188, 24, 40, 14, IDCANCEL, "&Cancel"},
};
// DS_ABSALIGN makes 100, 80 a screen position. WS_VISIBLE is left out, so the dialog stays hidden
// until the test shows it, with its controls already filled.
const DLGTEMPLATE16 kGallery = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                                    DS_ABSALIGN,
                                100,
                                80,
                                232,
                                126,
                                "Every control",
                                8,
                                "Helv",
                                kGalleryItems,
                                static_cast<int>(sizeof kGalleryItems / sizeof kGalleryItems[0])};
// The table is passed without a count, so the row of nulls marks its end.
const Win16Resource kGalleryResources[] = {{RT_DIALOG, "GALLERY", &kGallery, sizeof kGallery},
                                           {0, nullptr, nullptr, 0}};

// Holds the button's previous window procedure, so it serves one subclassed control at a time.
// WM_INITDIALOG fills it in before GreenSample has to forward anything.
WNDPROCFN& SampleProc() {
    static WNDPROCFN proc = nullptr;
    return proc;
}
// The owner-drawn sample paints itself on WM_ERASEBKGND, as the Colours dialog's samples do.
LRESULT CALLBACK GreenSample(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
        FillRect(static_cast<HDC>(wParam), &r, green);
        DeleteObject(green);
        // Nonzero says that the background is done. The green then stays, because an owner-drawn
        // button leaves its face to its parent and GalleryProc draws nothing for it.
        return 1;
    }
    return CallWindowProc(SampleProc(), hwnd, message, wParam, lParam);
}

BOOL CALLBACK GalleryProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Created once and kept, because the scroll bar paints with the brush after this procedure has
    // returned it; deleting it here would leave the bar with a dead handle.
    static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    switch (message) {
    case WM_INITDIALOG: {
        for (const char* area : {"Headers background", "From line text", "Subject line text",
                                 "No mail window", "Have mail window", "A sixth line"})
            SendDlgItemMessage(dialog, 111, LB_ADDSTRING, 0, POINTER_LPARAM(area));
        // Indices start at 0 and the list is unsorted, so this selects "From line text".
        SendDlgItemMessage(dialog, 111, LB_SETCURSEL, 1, 0);
        for (const char* type : {"Sound files (*.WAV)", "All files (*.*)"})
            SendDlgItemMessage(dialog, 112, CB_ADDSTRING, 0, POINTER_LPARAM(type));
        SendDlgItemMessage(dialog, 112, CB_SETCURSEL, 0, 0);
        SendDlgItemMessage(dialog, 106, BM_SETCHECK, 1, 0);
        SendDlgItemMessage(dialog, 108, BM_SETCHECK, 1, 0);
        for (int id : {200, 201}) {
            // The range goes first, since a position is clamped to the range in force. Bar 200
            // gets 255, the far end, which leaves its whole shaft on one side of the thumb; bar
            // 201 gets 64, about a quarter of the way.
            SetScrollRange(GetDlgItem(dialog, id), SB_CTL, 0, 255, FALSE);
            SetScrollPos(GetDlgItem(dialog, id), SB_CTL, id == 200 ? 255 : 64, FALSE);
        }
        SampleProc() = SubclassWindow(GetDlgItem(dialog, 114), GreenSample);
        return TRUE;
    }
    case WM_CTLCOLOR:
        // The red bar's shaft, as the Colours dialog colours its bars.
        if (HIWORD(lParam) == CTLCOLOR_SCROLLBAR && LOWORD(lParam) == GetDlgItem(dialog, 200)) {
            // A brush takes a new origin only when it is next realized, hence this call before
            // SetBrushOrg. The origin is the dialog's client corner in screen coordinates, so a
            // dithered red keeps its pattern aligned with the dialog.
            UnrealizeObject(red);
            POINT origin{0, 0};
            ClientToScreen(dialog, &origin);
            SetBrushOrg(static_cast<HDC>(wParam), origin.x, origin.y);
            return static_cast<BOOL>(red);
        }
        // Zero means no brush, which leaves the other controls and bar 201 with their default
        // colours.
        return FALSE;
    default: return FALSE;
    }
}

// Reads the screen itself, not the program's own surfaces, so the picture proves what the backend
// really displayed. The rectangle must lie inside the root window, or the X server answers with an
// error.
win16::gdi::Surface Capture(Display* x, const RECT& r) {
    int width = r.right - r.left, height = r.bottom - r.top;
    win16::gdi::Surface picture(width, height);
    XImage* image =
        XGetImage(x, DefaultRootWindow(x), r.left, r.top, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) return picture;
    // The mask drops bits above the 24 colour bits. Pixels are compared as 0xRRGGBB, which relies
    // on the screen keeping red in the high byte.
    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px) picture.At(px, y) = XGetPixel(image, px, y) & 0xFFFFFF;
    XDestroyImage(image);
    return picture;
}

// Counts exact values, so a shade that is off by one goes under another key.
std::map<uint32_t, int> Colours(const win16::gdi::Surface& picture) {
    std::map<uint32_t, int> count;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) ++count[picture.At(x, y)];
    return count;
}

TEST_F(UiTest, EveryControlKindShowsOnTheXScreen) {
    if (!testing_support::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    testing_support::Xvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const char* oldDisplay = std::getenv("DISPLAY");
    // Copied because setenv may invalidate the pointer that getenv returned; an empty optional
    // remembers that the variable was not set at all.
    std::optional<std::string> saved =
        oldDisplay != nullptr ? std::optional<std::string>(oldDisplay) : std::nullopt;
    // Must come before the backend is created, since SDL picks its X server from DISPLAY.
    setenv("DISPLAY", server.display().c_str(), 1);
    std::string error;
    auto sdl = win16::backend::CreateSdlBackend(error);
    ASSERT_NE(sdl, nullptr) << error;
    win16::backend::SetCurrent(std::move(sdl));
    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_NE(x, nullptr);

    RegisterResources(kGalleryModule, kGalleryResources);
    HWND dialog = CreateDialog(kGalleryModule, "GALLERY", 0, GalleryProc);
    ASSERT_NE(dialog, 0);
    ShowWindow(dialog, SW_SHOWNORMAL);
    RECT r;
    GetWindowRect(dialog, &r);
    r = win16::user::MakeRect(r.left - 8, r.top - 8, r.right + 8, r.bottom + 8);
    win16::gdi::Surface picture;
    std::map<uint32_t, int> seen;
    // Uses the same thresholds as the final expectations. A colour not yet seen counts as 0, so
    // the empty map makes the loop run at least once.
    auto shown = [&] {
        return seen[0x000080] > 1500 && seen[0xFF0000] > 200 && seen[0x00A000] > 800 &&
               seen[0x808080] > 20;
    };
    // Real time, not the tests' virtual clock, because the X server is a separate process that
    // needs time to draw.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!shown() && std::chrono::steady_clock::now() < deadline) {
        Pump();
        win16::user::PresentScene();
        win16::backend::Current().Wait(std::chrono::milliseconds(50), {});
        picture = Capture(x, r);
        seen = Colours(picture);
    }
    // The dialog goes while its backend is still current, and the Xlib connection closes before
    // the server object is destroyed at the end of the test.
    DestroyWindow(dialog);
    XCloseDisplay(x);
    win16::backend::SetCurrent(win16::backend::CreateHeadlessBackend());
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
    else
        unsetenv("DISPLAY");

    // The last picture is written before the colour checks, so a failed run leaves it to look at.
    std::filesystem::create_directories(POSTLET_SCREENSHOTS);
    std::filesystem::path file = std::filesystem::path(POSTLET_SCREENSHOTS) / "controls-dialog.png";
    EXPECT_TRUE(win16::gdi::WritePng(picture, file));
    EXPECT_GT(seen[0x000080], 1500) << "the caption and the list's selection; see " << file;
    EXPECT_GT(seen[0xFF0000], 200) << "the red shaft";
    EXPECT_GT(seen[0x00A000], 800) << "the owner-drawn sample";
    EXPECT_GT(seen[0x808080], 20) << "the grayed label and the shadows";
}

} // namespace
