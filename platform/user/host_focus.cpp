// The host's pointer and focus against USER's capture and activation (see host_focus.h).
#include "user/host_focus.h"

#include "backend/backend.h"
#include "user/nonclient.h"

namespace win16::user {
namespace {

struct HostFocusState {
    bool captured = false; // what the backend was last told
};

HostFocusState& State() {
    static HostFocusState state;
    return state;
}

} // namespace

void SyncHostCapture() {
    bool captured = CaptureWindow() != 0;
    if (captured == State().captured) return;
    State().captured = captured;
    backend::Current().CapturePointer(captured);
}

void HostFocusMoved(HWND hwnd) {
    if (hwnd == 0) {
        if (ActiveWindow() == 0) return;
        // Another program is active now: whatever tracks the mouse ends, as it ends when Windows
        // switches tasks, and no window of this one stays active. The loop that tracked learns
        // it at its next message, which the null message makes sure it gets.
        if (HWND capture = CaptureWindow(); capture != 0) {
            if (Window* w = FindWindowRecord(capture)) Send(*w, WM_CANCELMODE, 0, 0);
            ReleaseCapture();
            PostMessage(capture, WM_NULL, 0, 0);
        }
        Activate(nullptr, false);
        return;
    }
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr || w->IsChild() || !w->IsVisible()) return;
    // A menu or an outline that the host focused after all leaves its owner the active one.
    if (IsTransientPopup(*w)) return;
    // A window that a dialog has disabled hands the activation to the dialog, as a click on it
    // does in Windows.
    if (w->style & WS_DISABLED) {
        w = nullptr;
        for (HWND h : TopLevelWindows()) {
            Window* owned = FindWindowRecord(h);
            if (owned != nullptr && owned->owner == hwnd && owned->IsVisible() &&
                !(owned->style & WS_DISABLED) && !IsTransientPopup(*owned)) {
                w = owned;
                break;
            }
        }
        if (w == nullptr) return;
    }
    Activate(w, true);
}

} // namespace win16::user
