// The EDIT class, single line, as Windows 3.1 has it. The text is the control's own (never the
// window record's, so that a password goes nowhere but to the program that asks for it), shown
// from its first visible character on, with a selection between an anchor and the caret. Keys
// move the caret (Shift extends the selection, Ctrl moves by words), type, delete and use the
// clipboard (Ctrl+X/C/V, Shift+Del, Shift+Ins, Ctrl+Ins); the mouse places the caret, drags a
// selection and selects a word with a double-click. ES_AUTOHSCROLL scrolls the text to keep the
// caret in view; without it, text stops where the control's width ends. ES_PASSWORD shows every
// character as the password character. A change of the text tells the parent EN_UPDATE before the
// new text is shown and EN_CHANGE after it, as Windows does; an insertion cut by the limit or the
// width tells it EN_MAXTEXT.
//
// FIXME: ES_MULTILINE edits are shown and edited as single-line ones; EM_SETHANDLE/EM_GETHANDLE
// and EM_SETWORDBREAKPROC are not offered.
#include "user/controls.h"
#include "user/modal_loop.h"
#include "user/nonclient.h"
#include "user/ui_paint.h"

#include "kernel/ansi_case.h"
#include "kernel/cut_copy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace win16::user {
namespace {

// Windows 3.1 lets a user type 30000 characters into an edit until EM_LIMITTEXT says otherwise.
constexpr int kDefaultLimit = 30000;
constexpr int kLargestLimit = 0xFFFF;
// EM_SETSEL's end beyond every text: "to the end".
constexpr WORD kSelectionToEnd = 0x7FFF;
// The edit's own timer while a drag past an edge scrolls the text, and its period.
constexpr UINT kDragTimer = 0x7E01;
constexpr UINT kDragScrollTime = 100;

struct EditData final : WindowData {
    std::string text;
    int anchor = 0; // where the selection began; it stays while Shift moves the caret
    int caret = 0;  // the selection's moving end, where the caret stands
    int first = 0;  // the first character shown: the horizontal scroll
    int limit = kDefaultLimit;
    HFONT font = 0;
    char passwordChar = '*';
    bool focused = false;
    bool tracking = false;  // the mouse drags a selection
    bool scrolling = false; // ... past an edge, and the drag timer scrolls on
    int dragX = 0;          // where the dragging mouse was last, in client coordinates
    bool modified = false;
    // One step of undo: the text before the last change, kept across a run of typing.
    std::string undoText;
    bool canUndo = false;
    bool typing = false; // the last change typed at the caret; the next typed one joins it
};

EditData& DataOf(Window& window) {
    return ControlDataOf<EditData>(window);
}

int SelStart(const EditData& d) {
    return std::min(d.anchor, d.caret);
}
int SelEnd(const EditData& d) {
    return std::max(d.anchor, d.caret);
}
int Length(const EditData& d) {
    return static_cast<int>(d.text.size());
}

bool Password(const Window& w) {
    return (w.style & ES_PASSWORD) != 0;
}

// What the screen shows for the text.
std::string Shown(const Window& w, const EditData& d) {
    if (Password(w) && d.passwordChar != 0) return std::string(d.text.size(), d.passwordChar);
    return d.text;
}

// The measures of the control as it is now: the client size, the line's height and the left
// edge of every character of the shown text (positions[i], from the text's start; one more than
// the text's length).
struct Layout {
    int width = 0;
    int height = 0;
    int lineHeight = 0;
    int top = 0;  // the line's top in the client area
    int left = 0; // the format rectangle's left and right: the text's room
    int right = 0;
    std::vector<int> positions;

    int Room() const { return std::max(0, right - left); }
};

// A character cell of margin at each side, as narrow as Windows keeps it in a dialog's edits.
constexpr int kMargin = 1;

Layout Measure(Window& w, const EditData& d) {
    Layout layout;
    layout.width = std::max(0, w.client.right - w.client.left);
    layout.height = std::max(0, w.client.bottom - w.client.top);
    std::string shown = Shown(w, d);
    layout.positions.assign(shown.size() + 1, 0);
    HDC dc = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (dc != 0) {
        HGDIOBJ previous = SelectObject(dc, ControlFont(d.font));
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        layout.lineHeight = tm.tmHeight;
        // Characters are measured one by one: the text is drawn from the same sums.
        int x = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            x += LOWORD(GetTextExtent(dc, &shown[i], 1));
            layout.positions[i + 1] = x;
        }
        if (previous != 0) SelectObject(dc, previous);
        DeleteDC(dc);
    }
    layout.top = std::max(0, (layout.height - layout.lineHeight) / 2);
    layout.left = kMargin;
    layout.right = std::max(kMargin, layout.width - kMargin);
    return layout;
}

// Where the text's first shown character stands: the format rectangle's left, or further right
// for ES_RIGHT and ES_CENTER while the whole text fits.
int Origin(const Window& w, const EditData& d, const Layout& layout) {
    int type = ControlType(w) & (ES_CENTER | ES_RIGHT);
    int textWidth = layout.positions.back();
    if (d.first != 0 || type == ES_LEFT || textWidth > layout.Room()) return layout.left;
    int spare = layout.Room() - textWidth;
    return layout.left + (type == ES_RIGHT ? spare : spare / 2);
}

int XOf(const Window& w, const EditData& d, const Layout& layout, int index) {
    return Origin(w, d, layout) + layout.positions[static_cast<size_t>(index)] -
           layout.positions[static_cast<size_t>(d.first)];
}

// The character boundary nearest to `x` among those shown.
int IndexAt(const Window& w, const EditData& d, const Layout& layout, int x) {
    int n = Length(d);
    int best = d.first;
    for (int i = d.first; i <= n; ++i) {
        int at = XOf(w, d, layout, i);
        if (at > layout.right + 1) break;
        if (std::abs(at - x) < std::abs(XOf(w, d, layout, best) - x)) best = i;
    }
    return best;
}

// Scrolls, with ES_AUTOHSCROLL, so that the caret stands in the format rectangle: a caret that
// leaves it brings a third of the room more into view, as Windows scrolls in steps.
void ScrollToCaret(const Window& w, EditData& d, const Layout& layout) {
    if (!(w.style & ES_AUTOHSCROLL)) {
        d.first = 0;
        return;
    }
    int room = layout.Room();
    const std::vector<int>& p = layout.positions;
    d.first = std::clamp(d.first, 0, Length(d));
    if (d.caret < d.first) {
        int target = std::max(0, p[static_cast<size_t>(d.caret)] - room / 3);
        d.first = d.caret;
        while (d.first > 0 && p[static_cast<size_t>(d.first - 1)] >= target) --d.first;
    } else if (p[static_cast<size_t>(d.caret)] - p[static_cast<size_t>(d.first)] > room) {
        int target = p[static_cast<size_t>(d.caret)] - room + room / 3;
        target = std::min(target, p[static_cast<size_t>(d.caret)]);
        while (d.first < d.caret && p[static_cast<size_t>(d.first)] < target) ++d.first;
    }
    // Text that fits from its start again shows from its start.
    if (p.back() <= room) d.first = 0;
}

void PlaceCaret(Window& w, EditData& d, const Layout& layout) {
    if (!d.focused) return;
    int x = std::clamp(XOf(w, d, layout, d.caret), 0, std::max(0, layout.width - 1));
    SetCaretPos(x, layout.top);
}

void Paint(Window& w, EditData& d, HDC dc) {
    Layout layout = Measure(w, d);
    HGDIOBJ previousFont = SelectObject(dc, ControlFont(d.font));
    HBRUSH background = ControlColor(w, dc, CTLCOLOR_EDIT);
    RECT all = MakeRect(0, 0, layout.width, layout.height);
    FillRect(dc, &all, background);
    if (w.style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    COLORREF textColor = GetTextColor(dc);

    std::string shown = Shown(w, d);
    int n = Length(d);
    int selStart = SelStart(d), selEnd = SelEnd(d);
    bool showSelection = selStart != selEnd && (d.focused || (w.style & ES_NOHIDESEL));
    int saved = SaveDC(dc);
    IntersectClipRect(dc, layout.left, 0, layout.right, layout.height);
    SetBkMode(dc, TRANSPARENT);
    // Three runs: before, inside and after the selection.
    const int bounds[4] = {d.first, std::clamp(selStart, d.first, n),
                           std::clamp(selEnd, d.first, n), n};
    for (int run = 0; run < 3; ++run) {
        int from = bounds[run], to = bounds[run + 1];
        if (from >= to) continue;
        int x = XOf(w, d, layout, from);
        bool selected = run == 1 && showSelection;
        if (selected) {
            RECT band =
                MakeRect(x, layout.top, XOf(w, d, layout, to), layout.top + layout.lineHeight);
            FillSys(dc, band, COLOR_HIGHLIGHT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, textColor);
        }
        TextOut(dc, x, layout.top, shown.c_str() + from, to - from);
    }
    RestoreDC(dc, saved);
    if (previousFont != 0) SelectObject(dc, previousFont);
}

// Shows the control as it stands now, at once.
void Redraw(Window& w) {
    EditData& d = DataOf(w);
    Layout layout = Measure(w, d);
    ScrollToCaret(w, d, layout);
    PlaceCaret(w, d, layout);
    DrawControlNow(w, [&](HDC dc) { Paint(w, d, dc); });
}

void Notify(Window& w, WORD code) {
    if (!w.IsChild()) return;
    if (Window* parent = FindWindowRecord(w.parent))
        Send(*parent, WM_COMMAND, w.id, MAKELONG(w.handle, code));
}

// The text changed: EN_UPDATE before it shows, EN_CHANGE after.
void Changed(Window& w) {
    auto keep = KeepAlive(w);
    Notify(w, EN_UPDATE);
    if (w.destroyed) return;
    Redraw(w);
    Notify(w, EN_CHANGE);
}

void Select(Window& w, int anchor, int caret) {
    EditData& d = DataOf(w);
    int n = Length(d);
    d.anchor = std::clamp(anchor, 0, n);
    d.caret = std::clamp(caret, 0, n);
    d.typing = false;
    Redraw(w);
}

// What an insertion may put in: up to the first line break, cased as the style asks.
std::string Insertable(const Window& w, std::string_view text) {
    std::string out(text.substr(0, text.find_first_of("\r\n")));
    std::erase(out, '\0');
    if (w.style & ES_UPPERCASE)
        for (char& c : out)
            c = static_cast<char>(win16::kernel::AnsiUpperChar(static_cast<unsigned char>(c)));
    else if (w.style & ES_LOWERCASE)
        for (char& c : out)
            c = static_cast<char>(win16::kernel::AnsiLowerChar(static_cast<unsigned char>(c)));
    return out;
}

// Replaces the selection with `text` as typing, pasting or EM_REPLACESEL do: cut to the limit
// (and, without ES_AUTOHSCROLL, to the width), the caret after the insertion. Answers whether
// the text changed.
bool ReplaceSelection(Window& w, std::string_view given, bool typed) {
    auto keep = KeepAlive(w);
    EditData& d = DataOf(w);
    std::string insert = Insertable(w, given);
    int start = SelStart(d), end = SelEnd(d);
    int kept = Length(d) - (end - start);
    bool cut = false;
    int room = std::max(0, d.limit - kept);
    if (static_cast<int>(insert.size()) > room) {
        insert.resize(static_cast<size_t>(room));
        cut = true;
    }
    if (!(w.style & ES_AUTOHSCROLL)) {
        // Without scrolling the text may not grow beyond what the control shows.
        EditData trial = d;
        while (!insert.empty()) {
            trial.text = d.text.substr(0, static_cast<size_t>(start)) + insert +
                         d.text.substr(static_cast<size_t>(end));
            Layout layout = Measure(w, trial);
            if (layout.positions.back() <= layout.Room()) break;
            insert.pop_back();
            cut = true;
        }
    }
    bool changes = !insert.empty() || start != end;
    if (changes) {
        if (!(typed && d.typing)) {
            d.undoText = d.text;
            d.canUndo = true;
        }
        d.text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
        d.anchor = d.caret = start + static_cast<int>(insert.size());
        d.modified = true;
        d.typing = typed;
        Changed(w);
    }
    if (cut && !w.destroyed) Notify(w, EN_MAXTEXT);
    return changes;
}

bool ReadOnly(const Window& w) {
    return (w.style & ES_READONLY) != 0;
}

void Copy(Window& w) {
    EditData& d = DataOf(w);
    // A password is never handed to the clipboard, as Windows keeps it from there.
    if (Password(w) || SelStart(d) == SelEnd(d)) return;
    std::string chosen = d.text.substr(static_cast<size_t>(SelStart(d)),
                                       static_cast<size_t>(SelEnd(d) - SelStart(d)));
    if (!OpenClipboard(w.handle)) return;
    EmptyClipboard();
    HGLOBAL block =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(chosen.size() + 1));
    if (auto* bytes = block != 0 ? static_cast<char*>(GlobalLock(block)) : nullptr) {
        std::copy(chosen.begin(), chosen.end(), bytes);
        bytes[chosen.size()] = '\0';
        GlobalUnlock(block);
        if (SetClipboardData(CF_TEXT, block) == 0) GlobalFree(block);
    } else if (block != 0) {
        GlobalFree(block);
    }
    CloseClipboard();
}

void Paste(Window& w) {
    if (ReadOnly(w) || !OpenClipboard(w.handle)) return;
    std::string text;
    if (HANDLE block = GetClipboardData(CF_TEXT); block != 0) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) {
            text.assign(bytes, strnlen(bytes, GlobalSize(block)));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    if (!text.empty()) ReplaceSelection(w, text, false);
}

void Clear(Window& w) {
    EditData& d = DataOf(w);
    if (ReadOnly(w) || SelStart(d) == SelEnd(d)) return;
    ReplaceSelection(w, "", false);
}

void Undo(Window& w) {
    EditData& d = DataOf(w);
    if (!d.canUndo || ReadOnly(w)) return;
    // Undo swaps the texts, so that a second undo brings the change back; the text that came
    // back is selected.
    std::string restored = d.undoText;
    d.undoText = d.text;
    size_t prefix = 0;
    while (prefix < restored.size() && prefix < d.text.size() && restored[prefix] == d.text[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < restored.size() - prefix && suffix < d.text.size() - prefix &&
           restored[restored.size() - 1 - suffix] == d.text[d.text.size() - 1 - suffix])
        ++suffix;
    d.text = restored;
    d.anchor = static_cast<int>(prefix);
    d.caret = static_cast<int>(restored.size() - suffix);
    d.modified = true;
    d.typing = false;
    Changed(w);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The start of the word before `from`, or the end of the word at or after it, as Ctrl+arrows
// move: words are runs of characters between blanks.
int PreviousWord(const std::string& s, int from) {
    while (from > 0 && IsBlank(s[static_cast<size_t>(from - 1)])) --from;
    while (from > 0 && !IsBlank(s[static_cast<size_t>(from - 1)])) --from;
    return from;
}
int NextWord(const std::string& s, int from) {
    int n = static_cast<int>(s.size());
    while (from < n && !IsBlank(s[static_cast<size_t>(from)])) ++from;
    while (from < n && IsBlank(s[static_cast<size_t>(from)])) ++from;
    return from;
}

void MoveCaret(Window& w, int to, bool extend) {
    EditData& d = DataOf(w);
    Select(w, extend ? d.anchor : to, to);
}

void KeyDown(Window& w, int key) {
    EditData& d = DataOf(w);
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    bool selection = SelStart(d) != SelEnd(d);
    switch (key) {
    case VK_LEFT:
        if (!shift && selection && !ctrl)
            MoveCaret(w, SelStart(d), false);
        else
            MoveCaret(w, ctrl ? PreviousWord(d.text, d.caret) : std::max(0, d.caret - 1), shift);
        break;
    case VK_RIGHT:
        if (!shift && selection && !ctrl)
            MoveCaret(w, SelEnd(d), false);
        else
            MoveCaret(w, ctrl ? NextWord(d.text, d.caret) : std::min(Length(d), d.caret + 1),
                      shift);
        break;
    case VK_HOME: MoveCaret(w, 0, shift); break;
    case VK_END: MoveCaret(w, Length(d), shift); break;
    case VK_DELETE:
        if (shift) {
            SendMessage(w.handle, WM_CUT, 0, 0);
        } else if (ReadOnly(w)) {
            break;
        } else if (selection) {
            Clear(w);
        } else if (d.caret < Length(d)) {
            d.anchor = ctrl ? NextWord(d.text, d.caret) : d.caret + 1;
            ReplaceSelection(w, "", false);
        }
        break;
    case VK_INSERT:
        if (shift)
            SendMessage(w.handle, WM_PASTE, 0, 0);
        else if (ctrl)
            SendMessage(w.handle, WM_COPY, 0, 0);
        break;
    default: break;
    }
}

void Character(Window& w, char c) {
    EditData& d = DataOf(w);
    switch (c) {
    case 0x03: SendMessage(w.handle, WM_COPY, 0, 0); return;  // Ctrl+C
    case 0x16: SendMessage(w.handle, WM_PASTE, 0, 0); return; // Ctrl+V
    case 0x18: SendMessage(w.handle, WM_CUT, 0, 0); return;   // Ctrl+X
    case 0x1A: SendMessage(w.handle, WM_UNDO, 0, 0); return;  // Ctrl+Z
    case '\b':
        if (ReadOnly(w)) return;
        if (SelStart(d) == SelEnd(d)) {
            if (d.caret == 0) return;
            d.anchor = d.caret - 1;
        }
        ReplaceSelection(w, "", false);
        return;
    default: break;
    }
    // Other control characters (Enter, Tab, Escape) are the dialog's; a single line takes none.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || ReadOnly(w)) return;
    ReplaceSelection(w, std::string_view(&c, 1), true);
}

int PointX(LPARAM lParam) {
    return PointOfLParam(lParam).x;
}

void MouseDown(Window& w, LPARAM lParam) {
    auto keep = KeepAlive(w);
    if (GetFocus() != w.handle) SetFocus(w.handle);
    if (w.destroyed) return;
    EditData& d = DataOf(w);
    Layout layout = Measure(w, d);
    int at = IndexAt(w, d, layout, PointX(lParam));
    MoveCaret(w, at, GetKeyState(VK_SHIFT) < 0);
    d.tracking = true;
    SetCapture(w.handle);
}

// Follows the mouse that drags a selection. Past an edge the text scrolls one character that
// way, and goes on scrolling on a timer while the mouse stays there, as Windows does.
void DragTo(Window& w, int x) {
    EditData& d = DataOf(w);
    Layout layout = Measure(w, d);
    int at = IndexAt(w, d, layout, x);
    bool beyond = x < layout.left || x > layout.right;
    if (x < layout.left && at > 0) at = std::max(0, std::min(at, d.first) - 1);
    if (x > layout.right && at < Length(d)) at = std::min(Length(d), at + 1);
    d.dragX = x;
    if (beyond && !d.scrolling && (w.style & ES_AUTOHSCROLL))
        d.scrolling = SetTimer(w.handle, kDragTimer, kDragScrollTime, nullptr) != 0;
    else if (!beyond && d.scrolling) {
        KillTimer(w.handle, kDragTimer);
        d.scrolling = false;
    }
    if (at != d.caret) MoveCaret(w, at, true);
}

void MouseMove(Window& w, LPARAM lParam) {
    if (DataOf(w).tracking) DragTo(w, PointX(lParam));
}

void EndTracking(Window& w) {
    EditData& d = DataOf(w);
    if (d.scrolling) {
        KillTimer(w.handle, kDragTimer);
        d.scrolling = false;
    }
    if (!d.tracking) return;
    d.tracking = false;
    if (GetCapture() == w.handle) ReleaseCapture();
}

void DoubleClick(Window& w, LPARAM lParam) {
    EditData& d = DataOf(w);
    Layout layout = Measure(w, d);
    std::string shown = Shown(w, d);
    int at = IndexAt(w, d, layout, PointX(lParam));
    int n = Length(d);
    // The word under the mouse: a run of characters, or of blanks, around the point.
    bool blank = at < n ? IsBlank(shown[static_cast<size_t>(at)])
                        : (at > 0 && IsBlank(shown[static_cast<size_t>(at - 1)]));
    int start = at, end = at;
    while (start > 0 && IsBlank(shown[static_cast<size_t>(start - 1)]) == blank) --start;
    while (end < n && IsBlank(shown[static_cast<size_t>(end)]) == blank) ++end;
    Select(w, start, end);
    d.tracking = true;
    SetCapture(w.handle);
}

void SetFocused(Window& w, bool focused) {
    auto keep = KeepAlive(w);
    EditData& d = DataOf(w);
    d.focused = focused;
    if (focused) {
        Layout layout = Measure(w, d);
        CreateCaret(w.handle, 0, 1, std::max(1, layout.lineHeight));
        Redraw(w);
        ShowCaret(w.handle);
        DialogFocusChanged(w.handle);
        if (!w.destroyed) Notify(w, EN_SETFOCUS);
    } else {
        EndTracking(w);
        DestroyCaret();
        Redraw(w);
        Notify(w, EN_KILLFOCUS);
    }
}

void SetText(Window& w, LPARAM lParam) {
    EditData& d = DataOf(w);
    const char* given = static_cast<const char*>(ResolveFarPointer(lParam));
    d.text = Insertable(w, given != nullptr ? given : "");
    d.anchor = d.caret = d.first = 0;
    d.modified = false;
    d.canUndo = false;
    d.typing = false;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr) return 0;
    Window& w = *found;
    auto keep = KeepAlive(w);
    EditData& d = DataOf(w);
    switch (message) {
    case WM_NCCREATE: {
        // The creation text becomes the control's own, and the window record keeps none.
        auto* create = static_cast<CREATESTRUCT*>(ResolveFarPointer(lParam));
        if (create != nullptr) SetText(w, MakeFarPointer(create->lpszName));
        w.text.clear();
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        Layout layout = Measure(w, d);
        ScrollToCaret(w, d, layout);
        Paint(w, d, dc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return TRUE; // WM_PAINT covers the whole control
    case WM_SIZE:
    case WM_ENABLE: Redraw(w); return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFONT:
        d.font = static_cast<HFONT>(wParam);
        if (d.focused) {
            Layout layout = Measure(w, d);
            CreateCaret(hwnd, 0, 1, std::max(1, layout.lineHeight));
            ShowCaret(hwnd);
        }
        if (LOWORD(lParam)) Redraw(w);
        return 0;
    case WM_GETFONT: return d.font;
    case WM_SETTEXT:
        SetText(w, lParam);
        Changed(w);
        return TRUE;
    case WM_GETTEXT:
        return win16::kernel::CopyCut(static_cast<char*>(ResolveFarPointer(lParam)), wParam,
                                      d.text);
    case WM_GETTEXTLENGTH: return Length(d);
    case WM_SETFOCUS: SetFocused(w, true); return 0;
    case WM_KILLFOCUS: SetFocused(w, false); return 0;
    case WM_LBUTTONDOWN: MouseDown(w, lParam); return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(w, lParam); return 0;
    case WM_MOUSEMOVE: MouseMove(w, lParam); return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE: EndTracking(w); return 0;
    case WM_TIMER:
        if (wParam == kDragTimer && d.tracking) {
            DragTo(w, d.dragX);
            return 0;
        }
        break;
    case WM_KEYDOWN: KeyDown(w, wParam); return 0;
    case WM_CHAR: Character(w, static_cast<char>(wParam)); return 0;
    case WM_SYSCHAR:
        // Alt+Backspace is the old key for undo.
        if (wParam == '\b') {
            Undo(w);
            return 0;
        }
        break;
    case WM_CUT:
        if (Password(w) || ReadOnly(w)) return 0;
        // Emptying the clipboard lets its last owner run, which may destroy this edit.
        Copy(w);
        if (!w.destroyed) Clear(w);
        return 0;
    case WM_COPY: Copy(w); return 0;
    case WM_PASTE: Paste(w); return 0;
    case WM_CLEAR: Clear(w); return 0;
    case WM_UNDO:
    case EM_UNDO: {
        // The parent may destroy the edit while it hears of the change, the record with it.
        bool undone = d.canUndo && !ReadOnly(w);
        Undo(w);
        return undone ? TRUE : FALSE;
    }
    case EM_CANUNDO: return d.canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        d.canUndo = false;
        d.typing = false;
        return 0;
    case EM_GETSEL: return MAKELONG(SelStart(d), SelEnd(d));
    case EM_SETSEL: {
        WORD start = LOWORD(lParam), end = HIWORD(lParam);
        // A start of -1 takes the selection away and leaves the caret where it is.
        if (start == 0xFFFF) {
            Select(w, d.caret, d.caret);
            return TRUE;
        }
        int n = Length(d);
        int to = end >= kSelectionToEnd ? n : std::min<int>(end, n);
        Select(w, std::min<int>(start, n), to);
        return TRUE;
    }
    case EM_REPLACESEL: {
        const char* text = static_cast<const char*>(ResolveFarPointer(lParam));
        if (!ReadOnly(w)) ReplaceSelection(w, text != nullptr ? text : "", false);
        return 0;
    }
    case EM_LIMITTEXT:
        d.limit = wParam != 0 ? std::min<int>(wParam, kLargestLimit) : kLargestLimit;
        return 0;
    case EM_LINELENGTH:
        // -1 asks for what the selection leaves of its line.
        if (wParam == 0xFFFF) return Length(d) - (SelEnd(d) - SelStart(d));
        return Length(d);
    case EM_GETLINECOUNT: return 1;
    case EM_LINEINDEX: return wParam == 0 || wParam == 0xFFFF ? 0 : -1;
    case EM_LINEFROMCHAR: return 0;
    case EM_GETFIRSTVISIBLELINE: return 0;
    case EM_GETLINE: {
        // The buffer's first word says how much it holds; the line comes without a zero.
        auto* buffer = static_cast<char*>(ResolveFarPointer(lParam));
        if (buffer == nullptr || wParam != 0) return 0;
        WORD size = static_cast<WORD>(static_cast<unsigned char>(buffer[0]) |
                                      (static_cast<unsigned char>(buffer[1]) << 8));
        int count = std::min<int>(size, Length(d));
        std::copy_n(d.text.begin(), count, buffer);
        return count;
    }
    case EM_GETMODIFY: return d.modified ? TRUE : FALSE;
    case EM_SETMODIFY: d.modified = wParam != 0; return 0;
    case EM_GETRECT: {
        auto* rect = static_cast<RECT*>(ResolveFarPointer(lParam));
        if (rect != nullptr) {
            Layout layout = Measure(w, d);
            *rect = MakeRect(layout.left, layout.top, layout.right, layout.top + layout.lineHeight);
        }
        return 0;
    }
    case EM_SETPASSWORDCHAR:
        d.passwordChar = static_cast<char>(wParam);
        if (d.passwordChar != 0)
            w.style |= ES_PASSWORD;
        else
            w.style &= ~static_cast<DWORD>(ES_PASSWORD);
        Redraw(w);
        return 0;
    case EM_GETPASSWORDCHAR: return Password(w) ? static_cast<unsigned char>(d.passwordChar) : 0;
    case EM_SETREADONLY:
        if (wParam)
            w.style |= ES_READONLY;
        else
            w.style &= ~static_cast<DWORD>(ES_READONLY);
        Redraw(w);
        return TRUE;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

void RegisterEditClass() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = EditProc;
    wc.hCursor = LoadCursor(0, IDC_IBEAM);
    wc.lpszClassName = "EDIT";
    RegisterSystemClass(wc);
}

} // namespace win16::user
