// Window classes: registered per instance (a class belongs to the instance that registered it,
// so two instances of a program each have their own), CS_GLOBALCLASS classes seen from every
// instance, and the system's own classes. Class words and longs read and change a class through
// any of its windows; a new class icon is journaled, since it is what the user sees on the
// desktop.
#include "harness/journal.h"
#include "kernel/ansi_case.h"
#include "kernel/cut_copy.h"
#include "user/icon_internal.h"
#include "user/nonclient.h"
#include "user/window_internal.h"

#include <cstdio>
#include <cstring>

namespace win16::user {
namespace {

// All registered classes, the system's and the programs' together. They are held by pointer so
// that a Class keeps its address while the list grows: windows point to theirs through
// windowClass.
struct ClassState {
    std::vector<std::unique_ptr<Class>> classes;
    bool systemClassesAsked = false;
};

ClassState& State() {
    static ClassState state;
    return state;
}

// Class names may be atoms (MAKEINTRESOURCE values), which read as "#number".
std::string NameOf(LPCSTR name) {
    auto value = reinterpret_cast<uintptr_t>(name);
    // An address below 0x10000 is a number and not text, and must not be read as a string: 0x8002
    // becomes "#32770". Null would become "#0", so callers test for it first.
    if (value < 0x10000) return std::string("#").append(std::to_string(value));
    return name;
}

void EnsureSystemClasses() {
    auto& state = State();
    if (state.systemClassesAsked) return;
    // Set before the call, so that a lookup made during the registration returns here instead of
    // starting it again.
    state.systemClassesAsked = true;
    RegisterSystemClasses();
}

// Searches in the order of precedence: the instance's own classes, then global ones, then the
// system's. A program's own class thus hides a system class of the same name for that instance.
// `localOnly` stops after the first step; instance 0 owns no local class.
Class* Lookup(std::string_view name, HINSTANCE instance, bool localOnly) {
    auto& classes = State().classes;
    for (auto& c : classes)
        if (!c->system && !(c->style & CS_GLOBALCLASS) && instance != 0 &&
            c->instance == instance && kernel::SameNameIgnoringCase(c->name, name))
            return c.get();
    if (localOnly) return nullptr;
    for (auto& c : classes)
        if (!c->system && (c->style & CS_GLOBALCLASS) &&
            kernel::SameNameIgnoringCase(c->name, name))
            return c.get();
    for (auto& c : classes)
        if (c->system && kernel::SameNameIgnoringCase(c->name, name)) return c.get();
    return nullptr;
}

// Builds the record from the caller's structure. Names are copied as text, negative extra sizes
// count as 0, and the class's extra bytes start as zeros.
std::unique_ptr<Class> MakeClass(const WNDCLASS& wc, bool system) {
    auto c = std::make_unique<Class>();
    c->name = NameOf(wc.lpszClassName);
    c->instance = system ? 0 : wc.hInstance;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->classExtra = wc.cbClsExtra > 0 ? wc.cbClsExtra : 0;
    c->windowExtra = wc.cbWndExtra > 0 ? wc.cbWndExtra : 0;
    c->icon = wc.hIcon;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName != nullptr) c->menuName = NameOf(wc.lpszMenuName);
    c->system = system;
    c->extra.assign(static_cast<size_t>(c->classExtra), 0);
    return c;
}

bool ReadExtra(const std::vector<BYTE>& bytes, int index, int size, DWORD& value) {
    // The range must lie wholly inside the bytes: with 4 bytes, a word can start at 2 at the
    // latest. Negative indices are refused, and `value` is then left alone.
    if (index < 0 || static_cast<size_t>(index) + size > bytes.size()) return false;
    value = 0;
    // The lowest byte comes first in memory, so the loop runs from the last byte down: 0x34, 0x12
    // reads as 0x1234.
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[index + i];
    return true;
}

// The counterpart of ReadExtra, with the same limits and byte order; it writes either all the
// bytes or none.
bool WriteExtra(std::vector<BYTE>& bytes, int index, int size, DWORD value) {
    if (index < 0 || static_cast<size_t>(index) + size > bytes.size()) return false;
    for (int i = 0; i < size; ++i) bytes[index + i] = static_cast<BYTE>(value >> (8 * i));
    return true;
}

// Removing the icon is journaled as well, with an empty name.
void JournalIcon(Window& window, HICON icon) {
    std::string name = icon != 0 ? IconName(icon) : std::string();
    harness::Journal("icon", {{"window", static_cast<long long>(window.handle)},
                              {"icon", std::string_view(name)}});
}

} // namespace

// Finds the class that `instance` sees under this name, a string or an atom. The system classes
// are registered at the first need. Null, or a name nobody registered, gives null.
Class* FindClass(LPCSTR name, HINSTANCE instance) {
    if (name == nullptr) return nullptr;
    EnsureSystemClasses();
    return Lookup(NameOf(name), instance, false);
}

bool RegisterSystemClass(const WNDCLASS& wc) {
    if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr) return false;
    std::string name = NameOf(wc.lpszClassName);
    // Only system classes are compared, so a program's class of the same name does not stand in
    // the way.
    for (auto& c : State().classes)
        if (c->system && kernel::SameNameIgnoringCase(c->name, name)) return false;
    State().classes.push_back(MakeClass(wc, true));
    return true;
}

// Window words and longs follow the rules of the class's extra bytes; false means that the range
// does not fit.
bool ReadWindowExtra(const Window& window, int index, int size, DWORD& value) {
    return ReadExtra(window.extra, index, size, value);
}

bool WriteWindowExtra(Window& window, int index, int size, DWORD value) {
    return WriteExtra(window.extra, index, size, value);
}

} // namespace win16::user

using namespace win16::user;

BOOL WINAPI RegisterClass(const WNDCLASS FAR* wc) {
    if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return FALSE;
    EnsureSystemClasses();
    // System classes are not tested in what follows: a program may register a name such as
    // "BUTTON" for itself, and Lookup then prefers its class.
    std::string name = NameOf(wc->lpszClassName);
    // A name is taken by a class of the same instance or by a global class.
    if (Lookup(name, wc->hInstance, true) != nullptr) return FALSE;
    // Global classes are compared whatever their instance, since every instance sees them.
    for (auto& c : State().classes)
        if (!c->system && (c->style & CS_GLOBALCLASS) &&
            win16::kernel::SameNameIgnoringCase(c->name, name))
            return FALSE;
    State().classes.push_back(MakeClass(*wc, false));
    return TRUE;
}

BOOL WINAPI UnregisterClass(LPCSTR className, HINSTANCE instance) {
    if (className == nullptr) return FALSE;
    auto& classes = State().classes;
    std::string name = NameOf(className);
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        Class& c = **it;
        // Only the instance that registered a class can remove it, global classes included; system
        // classes always stay.
        if (c.system || c.instance != instance ||
            !win16::kernel::SameNameIgnoringCase(c.name, name))
            continue;
        // A class that still has windows stays, as in Windows.
        if (c.windows > 0) return FALSE;
        // Erasing frees the Class, and a window still pointing to it would be left with a dead
        // pointer; hence the test of the window count above.
        classes.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS FAR* wc) {
    if (wc == nullptr) return FALSE;
    Class* c = FindClass(className, instance);
    if (c == nullptr) return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->classExtra;
    wc->cbWndExtra = c->windowExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // This points into the class's own string, so it is good only as long as the class is
    // registered. The class name below is simply the caller's pointer handed back.
    wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    wc->lpszClassName = className;
    return TRUE;
}

int WINAPI GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    return win16::kernel::CopyCut(buffer, size, w->windowClass->name);
}

// Negative indices name fields of the class; from 0 on they are byte offsets into its extra bytes.
// An index that fits neither gives 0.
WORD WINAPI GetClassWord(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    Class& c = *w->windowClass;
    switch (index) {
    case GCW_HBRBACKGROUND: return c.background;
    case GCW_HCURSOR: return c.cursor;
    case GCW_HICON: return c.icon;
    case GCW_STYLE: return c.style;
    case -16: return c.instance;                       // GCW_HMODULE
    case -18: return static_cast<WORD>(c.windowExtra); // GCW_CBWNDEXTRA
    case -20: return static_cast<WORD>(c.classExtra);  // GCW_CBCLSEXTRA
    default: {
        DWORD value = 0;
        return ReadExtra(c.extra, index, 2, value) ? static_cast<WORD>(value) : 0;
    }
    }
}

// Answers the value it replaced, or 0 when the window or the index is not valid. The change
// affects the class itself and so all its windows.
WORD WINAPI SetClassWord(HWND hwnd, int index, WORD value) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    Class& c = *w->windowClass;
    WORD old = 0;
    switch (index) {
    case GCW_HBRBACKGROUND:
        old = c.background;
        c.background = value;
        break;
    case GCW_HCURSOR:
        old = c.cursor;
        c.cursor = value;
        break;
    case GCW_STYLE:
        old = c.style;
        c.style = value;
        break;
    case GCW_HICON:
        old = c.icon;
        c.icon = value;
        // Setting the same icon again neither writes to the journal nor redraws anything.
        if (old != value) {
            JournalIcon(*w, value);
            // Every icon of the class shows the new picture.
            for (HWND top : TopLevelWindows()) {
                Window* t = FindWindowRecord(top);
                // Only a minimized window is shown as an icon, so the others need no redraw.
                if (t != nullptr && t->windowClass == &c && t->IsMinimized() && t->IsVisible())
                    RedrawWindow(top, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
            }
        }
        break;
    default: {
        DWORD previous = 0;
        // This read fetches the old value and tests the range at once, so the write after it
        // cannot fail. The instance and the extra sizes, which GetClassWord reads by negative
        // indices, have no case here and are refused, so they cannot be changed.
        if (!ReadExtra(c.extra, index, 2, previous)) return 0;
        WriteExtra(c.extra, index, 2, value);
        old = static_cast<WORD>(previous);
    }
    }
    return old;
}

LONG WINAPI GetClassLong(HWND hwnd, int index) {
    Window* w = FindWindowRecord(hwnd);
    if (w == nullptr) return 0;
    Class& c = *w->windowClass;
    if (index == -24) return ProcValue(c.proc); // GCL_WNDPROC
    if (index == -8)                            // GCL_MENUNAME
        return c.menuName.empty() ? 0 : MakeFarPointer(c.menuName.c_str());
    DWORD value = 0;
    // Where four bytes do not fit, the word is tried instead: with 6 extra bytes, index 4 gives
    // the last two. Word fields such as GCW_HICON can be read this way too.
    if (ReadExtra(c.extra, index, 4, value)) return static_cast<LONG>(value);
    return static_cast<LONG>(GetClassWord(hwnd, index));
}
