// The clipboard: opened by one window at a time, emptied by the window that is to own what goes
// on it next, holding one global memory block per format. CF_TEXT lives with the backend: the
// host's clipboard on a display, so that text copied here can be pasted in the host's programs and
// the other way round; an in-memory one headless. The block that GetClipboardData answers for
// CF_TEXT is the clipboard's own, made again whenever the host's text changed.
#include "backend/backend.h"
#include "user/window_internal.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace win16::user {
namespace {

struct ClipboardState {
    bool open = false;
    HWND openWindow = 0; // the window that opened it (0: the task itself)
    HWND owner = 0;      // the window that emptied it last
    std::map<UINT, HGLOBAL> data;
    std::string textOfBlock; // the text the CF_TEXT block holds, to see the host's changes
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

void Release(ClipboardState& state, UINT format) {
    auto found = state.data.find(format);
    if (found == state.data.end()) return;
    GlobalFree(found->second);
    state.data.erase(found);
}

// The text of a CF_TEXT block: up to its first zero, never beyond the block.
std::optional<std::string> TextOfBlock(HGLOBAL block) {
    DWORD size = GlobalSize(block);
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes == nullptr) return std::nullopt;
    std::string text(bytes, strnlen(bytes, size));
    GlobalUnlock(block);
    return text;
}

HGLOBAL BlockOfText(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(text.size() + 1));
    if (block == 0) return 0;
    auto* bytes = static_cast<char*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return 0;
    }
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

} // namespace
} // namespace win16::user

using namespace win16::user;
using win16::backend::Current;

BOOL WINAPI OpenClipboard(HWND hwnd) {
    ClipboardState& state = State();
    if (state.open) return FALSE;
    if (hwnd != 0 && FindWindowRecord(hwnd) == nullptr) return FALSE;
    state.open = true;
    state.openWindow = hwnd;
    return TRUE;
}

BOOL WINAPI CloseClipboard(void) {
    ClipboardState& state = State();
    if (!state.open) return FALSE;
    state.open = false;
    state.openWindow = 0;
    return TRUE;
}

BOOL WINAPI EmptyClipboard(void) {
    ClipboardState& state = State();
    if (!state.open) return FALSE;
    // The owner of what was there hears that its data goes.
    if (Window* owner = FindWindowRecord(state.owner)) Send(*owner, WM_DESTROYCLIPBOARD, 0, 0);
    for (auto& [format, block] : state.data) GlobalFree(block);
    state.data.clear();
    state.textOfBlock.clear();
    Current().SetClipboardText(std::nullopt);
    state.owner = state.openWindow;
    return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT format, HANDLE data) {
    ClipboardState& state = State();
    // FIXME: delayed rendering (a null block answered later by WM_RENDERFORMAT) is not offered.
    if (!state.open || data == 0 || format == 0) return 0;
    if (format == CF_TEXT) {
        std::optional<std::string> text = TextOfBlock(data);
        if (!text) return 0;
        Current().SetClipboardText(*text);
        state.textOfBlock = *text;
    }
    Release(state, format);
    state.data[format] = data;
    return data;
}

HANDLE WINAPI GetClipboardData(UINT format) {
    ClipboardState& state = State();
    if (!state.open) return 0;
    if (format == CF_TEXT) {
        std::optional<std::string> text = Current().ClipboardText();
        if (!text) {
            Release(state, CF_TEXT);
            return 0;
        }
        auto found = state.data.find(CF_TEXT);
        if (found != state.data.end() && *text == state.textOfBlock) return found->second;
        // Another program put text there: it becomes the clipboard's block.
        HGLOBAL block = BlockOfText(*text);
        if (block == 0) return 0;
        Release(state, CF_TEXT);
        state.data[CF_TEXT] = block;
        state.textOfBlock = *text;
        return block;
    }
    auto found = state.data.find(format);
    return found != state.data.end() ? found->second : 0;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
    if (format == CF_TEXT) return Current().ClipboardText().has_value() ? TRUE : FALSE;
    return State().data.count(format) != 0 ? TRUE : FALSE;
}

int WINAPI CountClipboardFormats(void) {
    const ClipboardState& state = State();
    int count = 0;
    for (const auto& [format, block] : state.data)
        if (format != CF_TEXT) ++count;
    return count + (IsClipboardFormatAvailable(CF_TEXT) ? 1 : 0);
}

UINT WINAPI EnumClipboardFormats(UINT format) {
    ClipboardState& state = State();
    if (!state.open) return 0;
    // CF_TEXT, the lowest format, comes first when there is text.
    bool text = IsClipboardFormatAvailable(CF_TEXT) != FALSE;
    if (format == 0 && text) return CF_TEXT;
    for (const auto& [next, block] : state.data)
        if (next > format && next != CF_TEXT) return next;
    return 0;
}

HWND WINAPI GetClipboardOwner(void) {
    return IsWindow(State().owner) ? State().owner : 0;
}

HWND WINAPI GetOpenClipboardWindow(void) {
    return State().open ? State().openWindow : 0;
}
