// The freedesktop system tray of X11 (XEmbed), for a desktop without a StatusNotifierWatcher:
// each icon is a small window of its own that the tray (the owner of the selection
// _NET_SYSTEM_TRAY_S<screen>) is asked to embed; it paints the icon over the tray's background
// and takes the clicks. Its own Xlib connection, watched by the event loop.
#pragma once

#include "shell/desktop/icon_pixels.h"
#include "shell/notify_icon.h"

#include <functional>
#include <memory>
#include <vector>

namespace win16::shell {

class XEmbedTray {
  public:
    // The X display of DISPLAY; null where there is none.
    static std::unique_ptr<XEmbedTray> Open();
    ~XEmbedTray();
    XEmbedTray(const XEmbedTray&) = delete;
    XEmbedTray& operator=(const XEmbedTray&) = delete;

    // Asks the tray to embed the icon; false when the display has no tray.
    bool Dock(const TrayIcon& icon, const IconPixels& pixels);
    void Update(const TrayIcon& icon, const IconPixels& pixels);
    void Undock(const TrayIcon& icon);
    bool Docked(const TrayIcon& icon) const;
    // The display's tray as it comes and goes: `appeared` when a tray starts (its MANAGER
    // announcement), `lost` for each icon docked in a tray that went, which is undocked then.
    void OnChange(std::function<void()> appeared, std::function<void(HWND, UINT)> lost);

    struct Connection;

  private:
    struct Key {};

  public:
    XEmbedTray(Key, std::unique_ptr<Connection> connection);

  private:
    struct Embedded;
    Embedded* Find(const TrayIcon& icon);
    void OnEvents();
    void Paint(const Embedded& embedded);
    void WatchTray();
    void TrayGone();

    std::unique_ptr<Connection> connection_;
    std::vector<Embedded> embedded_;
    int waitId_ = 0;
    unsigned long tray_ = 0; // the tray's window, watched for its end; 0 for none
    std::function<void()> appeared_;
    std::function<void(HWND, UINT)> lost_;
};

} // namespace win16::shell
