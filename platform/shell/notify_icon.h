// The notification area's icons as the layer keeps them, the host's tray that shows them (a
// desktop's StatusNotifierItem host and notification service, where there is one), and the way
// clicks come back: from the host's tray, and from the harness's script.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

namespace win16::shell {

struct TrayIcon {
    HWND window = 0;
    UINT id = 0;
    UINT callbackMessage = 0; // 0: the program asked for no callback
    HICON icon = 0;
    std::string tip;     // ANSI
    bool hidden = false; // NIS_HIDDEN: out of the tray, its balloons shown all the same
};

// A desktop's tray. Every call comes after the journal has its line; a balloon that the host
// cannot show stays unshown, as one that nobody looks at would.
// Hidden icons never reach Add and Modify; one that becomes hidden is removed.
class TrayHost {
  public:
    virtual ~TrayHost() = default;
    // Whether a tray of the desktop shows the icon (or has been asked to and has not yet
    // answered); an icon that none shows is not kept, and the program hears so.
    virtual bool Add(const TrayIcon& icon) = 0;
    virtual void Modify(const TrayIcon& icon) = 0;
    virtual void Remove(const TrayIcon& icon) = 0;
    // Shows the icon's balloon, replacing the one it showed before; title and text are ANSI.
    virtual void ShowBalloon(const TrayIcon& icon, const std::string& title,
                             const std::string& text, DWORD infoFlags) = 0;
    virtual void HideBalloon(const TrayIcon& icon) = 0;
};

// The desktop's tray on the session bus, from its own library libwin16-tray.so
// (desktop/desktop_tray.cpp), loaded on a display only: null headless, without a bus, without
// the library, or where the bus cannot be reached.
std::unique_ptr<TrayHost> MakeDesktopTray();
inline constexpr const char kTrayLibraryName[] = "libwin16-tray.so";
inline constexpr const char kTrayCreateSymbol[] = "Win16CreateDesktopTray";
using CreateDesktopTrayFunction = TrayHost* (*)(const char* busAddress);

// The host's tray in use, made on the first icon; null for none, where the icons are journaled
// only. Tests inside the process may give one of their own.
void SetTrayHost(std::unique_ptr<TrayHost> host);

enum class TrayClick { Left, Double, Right, Middle };

// The user clicked the icon: its window gets the callback messages Windows' tray sends. False
// when there is no such icon in the tray.
bool ClickTrayIcon(HWND window, UINT id, TrayClick how);
// The user clicked the icon's balloon: NIN_BALLOONUSERCLICK, and the balloon is gone. False when
// the icon shows no balloon.
bool ClickBalloon(HWND window, UINT id);

// The script's clicks: on the icon added last of those in the tray (not hidden), and on the
// balloon shown last, of those that are still there.
bool ClickLastTrayIcon(TrayClick how);
bool ClickLastBalloon();

// The host's news of its trays, which every top-level window hears as Windows' "TaskbarCreated"
// message: the icon's tray went and no other took it (the icon is gone, as after NIM_DELETE), or
// a tray came where icons can now show. A program adds its icons again on that message, and
// learns from NIM_ADD whether anything shows them.
void TrayIconLost(HWND window, UINT id);
void TrayAppeared();
inline constexpr const char kTaskbarCreated[] = "TaskbarCreated";

// A window that goes takes its icons with it, as if it had deleted them.
void ForgetTrayIconsOf(HWND window);

// Forgets every icon and the host (tests inside the process).
void ResetTray();

} // namespace win16::shell
