// The BUTTON class as Windows 3.1 has it: push buttons and the default push button (a black
// outline with cut corners, thicker for the default, around a raised 3-D face that sinks while
// pressed, the focus shown as a dotted rectangle round the text), check boxes (an X in a white
// square) and radio buttons (a dot in a ring), their automatic kinds, three-state boxes, group
// boxes and owner-drawn buttons (WM_DRAWITEM to the parent). A button is pressed by the mouse
// (captured while the button is down; the release over it clicks) or by Space, and a click
// notifies the parent with WM_COMMAND: wParam the id, LOWORD(lParam) the button, HIWORD(lParam)
// BN_CLICKED.
#include "user/controls.h"
#include "user/nonclient.h"
#include "user/ui_paint.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace win16::user {
namespace {

// The state of one button, reached through ControlDataOf. ButtonProc and its helpers change it and
// the drawing functions only read it, so each change has to be followed by a redraw to show.
struct ButtonData final : WindowData {
    int check = 0;       // 0 clear, 1 checked, 2 indeterminate (three-state boxes)
    bool pushed = false; // drawn pressed (BM_SETSTATE, the mouse or Space)
    bool focused = false;
    // Kept apart from `pushed`: while the mouse holds the button, `pushed` goes off and on as the
    // pointer leaves and comes back, but `tracking` stays set until EndTracking. A press by Space
    // sets only `pushed`.
    bool tracking = false; // the mouse holds the button
    HFONT font = 0;
};

bool IsCheck(int type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
}
bool IsRadio(int type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool Disabled(const Window& window) {
    return (window.style & WS_DISABLED) != 0;
}

// Moves the client rectangle to the origin, because the DC handed to the drawing functions counts
// from the client area's corner.
RECT ClientRectOf(const Window& window) {
    return MakeRect(0, 0, window.client.right - window.client.left,
                    window.client.bottom - window.client.top);
}

// Text drawn in `rect` with DrawText; answers the rectangle the text took.
RECT DrawLabel(HDC dc, const Window& window, const RECT& rect, UINT format, int color) {
    const std::string& text = window.text;
    RECT measured = rect;
    // Measures only. The alignment flags are taken out so that the answer gives plain width and
    // height, and the position is worked out below: a text 40 wide centred in 10..110 starts at 10
    // + (100 - 40) / 2 = 40.
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &measured,
             (format & ~(DT_VCENTER | DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
    int width = measured.right - measured.left, height = measured.bottom - measured.top;
    int left = rect.left;
    if (format & DT_CENTER) left = rect.left + (rect.right - rect.left - width) / 2;
    int top = (format & DT_VCENTER) ? rect.top + (rect.bottom - rect.top - height) / 2 : rect.top;
    // May reach outside `rect` when the text is larger than it, so callers trim their focus frames
    // themselves.
    RECT place = MakeRect(left, top, left + width, top + height);
    // A negative colour keeps the text colour that the DC already has.
    if (color >= 0) SetTextColor(dc, GetSysColor(color));
    int mode = SetBkMode(dc, TRANSPARENT);
    RECT target = rect;
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &target, format);
    SetBkMode(dc, mode);
    return place;
}

// Paints from the back to the front: background, outline, the default button's second outline,
// face, label and focus frame. Each step covers part of the one before, so the order matters.
void DrawPush(HDC dc, Window& window, ButtonData& data) {
    RECT r = ClientRectOf(window);
    // The background fills the whole client area first, so the four corner pixels that the outline
    // leaves out show it.
    HBRUSH background = ControlColor(window, dc, CTLCOLOR_BTN);
    FillRect(dc, &r, background);
    // Under 4 pixels either way there is no room for an outline with a face inside it, and only
    // the background is painted.
    if (r.right - r.left < 4 || r.bottom - r.top < 4) return;
    // The outline leaves out the corner pixels, as Windows 3.1 rounds its buttons.
    HorizontalLine(dc, r.left + 1, r.right - 1, r.top, COLOR_WINDOWFRAME);
    HorizontalLine(dc, r.left + 1, r.right - 1, r.bottom - 1, COLOR_WINDOWFRAME);
    VerticalLine(dc, r.left, r.top + 1, r.bottom - 1, COLOR_WINDOWFRAME);
    VerticalLine(dc, r.right - 1, r.top + 1, r.bottom - 1, COLOR_WINDOWFRAME);
    RECT inner = MakeRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    bool isDefault = ControlType(window) == BS_DEFPUSHBUTTON;
    // The second frame lies directly inside the first and makes the outline two pixels thick; the
    // face then starts one pixel further in.
    if (isDefault) {
        FrameRect(dc, &inner, SysBrush(COLOR_WINDOWFRAME));
        inner = MakeRect(inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1);
    }
    RECT face = DrawFace(dc, inner, data.pushed, 2);
    // Grows the label's area by a pixel on every side while pressed. As it grows evenly, a centred
    // label does not move by it; only the limits for the focus frame widen.
    if (data.pushed) face = MakeRect(face.left - 1, face.top - 1, face.right + 1, face.bottom + 1);
    RECT place = DrawLabel(dc, window, face, DT_SINGLELINE | DT_CENTER | DT_VCENTER,
                           Disabled(window) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    if (data.focused && !window.text.empty()) {
        // The frame stands 2 pixels off the text at the sides and 1 above and below, but never
        // leaves the face: with a face of 3..77 and text at 1..79 it runs from 3 to 77.
        RECT focus = MakeRect(std::max<int>(place.left - 2, face.left),
                              std::max<int>(place.top - 1, face.top),
                              std::min<int>(place.right + 2, face.right),
                              std::min<int>(place.bottom + 1, face.bottom));
        DrawFocusFrame(dc, focus);
    }
}

// Draws the square only; the caller places it and draws the label. `check` takes the values of
// ButtonData::check.
void DrawCheckBox(HDC dc, const RECT& box, int check, bool pushed) {
    FillSys(dc, box, COLOR_WINDOW);
    FrameRect(dc, &box, SysBrush(COLOR_WINDOWFRAME));
    // Pressed shows as a border two pixels thick. The mark below starts two pixels in, so it never
    // touches this second frame.
    if (pushed) {
        RECT second = MakeRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1);
        FrameRect(dc, &second, SysBrush(COLOR_WINDOWFRAME));
    }
    if (check == 2) {
        FillSys(dc, MakeRect(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2),
                COLOR_BTNSHADOW);
    } else if (check == 1) {
        // An X from corner to corner inside the square.
        int size = box.right - box.left - 4;
        // Sets one pixel of each diagonal per row. In a box of 0..13 the size is 9: the first
        // stroke runs from x 2 to 10, the second from 10 to 2, and both meet at x 6 in the middle
        // row. A box of 4 pixels or less gets no mark.
        for (int i = 0; i < size; ++i) {
            FillSys(dc,
                    MakeRect(box.left + 2 + i, box.top + 2 + i, box.left + 3 + i, box.top + 3 + i),
                    COLOR_WINDOWTEXT);
            FillSys(
                dc,
                MakeRect(box.right - 3 - i, box.top + 2 + i, box.right - 2 - i, box.top + 3 + i),
                COLOR_WINDOWTEXT);
        }
    }
}

// A disk of radius `r` (in half pixels) centred in `box`, row by row.
void FillDisk(HDC dc, const RECT& box, double radius, int color) {
    // The centre may fall between two pixels, when the box has an even size, or in the middle of
    // one, when it is odd; hence the fractions.
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    for (int y = box.top; y < box.bottom; ++y) {
        // Each row is measured at its middle. For a box of 0..13 and a radius of 6.5, row 0 has dy
        // = -6 and half = sqrt(42.25 - 36) = 2.5, so the line runs from 4 up to but not including
        // 9.
        double dy = y + 0.5 - cy;
        // Rows beyond the disk are skipped, which also keeps the square root below from getting a
        // negative number.
        if (dy * dy > radius * radius) continue;
        double half = std::sqrt(radius * radius - dy * dy);
        int left = static_cast<int>(std::lround(cx - half)),
            right = static_cast<int>(std::lround(cx + half));
        if (right > left) HorizontalLine(dc, left, right, y, color);
    }
}

// The ring is what a smaller window-coloured disk leaves of the dark one beneath it, so the disks
// must be painted from large to small. At 13 pixels the radii are 6.5 and 5.5, or 4.5 while
// pressed for a thicker ring, and 3.25 for the dot.
void DrawRadio(HDC dc, const RECT& box, bool checked, bool pushed) {
    double radius = (box.right - box.left) / 2.0;
    FillDisk(dc, box, radius, COLOR_WINDOWFRAME);
    FillDisk(dc, box, radius - (pushed ? 2.0 : 1.0), COLOR_WINDOW);
    if (checked) FillDisk(dc, box, radius / 2.0, COLOR_WINDOWTEXT);
}

// Check boxes and radio buttons share this layout: the mark at one end, centred in height, and the
// label in the rest.
void DrawMarked(HDC dc, Window& window, ButtonData& data) {
    RECT r = ClientRectOf(window);
    HBRUSH background = ControlColor(window, dc, CTLCOLOR_BTN);
    FillRect(dc, &r, background);
    int height = r.bottom - r.top;
    // The mark is 13 pixels square and shrinks with a lower button, down to nothing.
    int size = std::min(13, std::max(0, height));
    bool leftText = (window.style & BS_LEFTTEXT) != 0;
    int boxLeft = leftText ? r.right - size : r.left;
    // Centred in height: a button 20 high puts the 13-pixel box at (20 - 13) / 2 = 3, so it covers
    // rows 3 to 15.
    RECT box = MakeRect(boxLeft, r.top + (height - size) / 2, boxLeft + size,
                        r.top + (height - size) / 2 + size);
    if (IsRadio(ControlType(window)))
        DrawRadio(dc, box, data.check != 0, data.pushed);
    else
        DrawCheckBox(dc, box, data.check, data.pushed);
    TEXTMETRIC tm = FontMetrics(data.font);
    // Half an average character, but at least 3 pixels: a width of 8 gives 4, a width of 5 gives
    // 3.
    int gap = std::max<int>(tm.tmAveCharWidth / 2, 3);
    RECT textRect = leftText ? MakeRect(r.left, r.top, box.left - gap, r.bottom)
                             : MakeRect(box.right + gap, r.top, r.right, r.bottom);
    // The colour that WM_CTLCOLOR chose stays unless the button is disabled.
    RECT place = DrawLabel(dc, window, textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT,
                           Disabled(window) ? COLOR_GRAYTEXT : -1);
    if (data.focused && !window.text.empty())
        DrawFocusFrame(dc, MakeRect(place.left - 1, std::max<int>(place.top - 1, r.top),
                                    std::min<int>(place.right + 1, textRect.right),
                                    std::min<int>(place.bottom + 1, r.bottom)));
}

// The frame is drawn first and the caption then cuts its gap into the top line, so these steps
// cannot change places.
void DrawGroup(HDC dc, Window& window, ButtonData& data) {
    RECT r = ClientRectOf(window);
    HBRUSH background = ControlColor(window, dc, CTLCOLOR_BTN);
    TEXTMETRIC tm = FontMetrics(data.font);
    // The top line runs at half the height of a text line, through the middle of the caption: a
    // font 16 high puts it 8 pixels down.
    int top = r.top + tm.tmHeight / 2;
    RECT frame = MakeRect(r.left, top, r.right, r.bottom);
    FrameRect(dc, &frame, SysBrush(COLOR_WINDOWFRAME));
    if (window.text.empty()) return;
    SIZE size = MeasureText(data.font, window.text, false);
    int left = r.left + tm.tmAveCharWidth;
    // One pixel of margin on both sides of the text, cut short so that a long caption leaves the
    // frame's right edge standing.
    RECT label =
        MakeRect(left, r.top, std::min<int>(left + size.cx + 2, r.right - 1), r.top + size.cy);
    FillRect(dc, &label, background);
    RECT textRect = MakeRect(label.left + 1, label.top, label.right, label.bottom);
    DrawLabel(dc, window, textRect, DT_SINGLELINE | DT_LEFT,
              Disabled(window) ? COLOR_GRAYTEXT : -1);
}

// Leaves all drawing to the parent; a button whose parent is not found draws nothing. `action`
// tells the parent what changed: the whole button, the pressed state or the focus.
void DrawOwner(HDC dc, Window& window, ButtonData& data, UINT action) {
    Window* parent = FindWindowRecord(window.parent);
    if (parent == nullptr) return;
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = window.id;
    item.itemAction = action;
    item.itemState =
        static_cast<UINT>((data.pushed ? ODS_SELECTED : 0) | (data.focused ? ODS_FOCUS : 0) |
                          (Disabled(window) ? ODS_DISABLED : 0));
    item.hwndItem = window.handle;
    item.hDC = dc;
    item.rcItem = ClientRectOf(window);
    // `item` lives on this stack frame, so the pointer is good only until Send returns.
    Send(*parent, WM_DRAWITEM, window.id, MakeFarPointer(&item));
}

// Picks the drawing by type with the button's font selected, and puts the old font back
// afterwards. Types not named here draw as push buttons. `action` matters only to owner-drawn
// buttons.
void Draw(Window& window, HDC dc, UINT action) {
    ButtonData& data = ControlDataOf<ButtonData>(window);
    HGDIOBJ font = SelectObject(dc, ControlFont(data.font));
    int type = ControlType(window);
    if (type == BS_OWNERDRAW)
        DrawOwner(dc, window, data, action);
    else if (type == BS_GROUPBOX)
        DrawGroup(dc, window, data);
    else if (IsCheck(type) || IsRadio(type))
        DrawMarked(dc, window, data);
    else
        DrawPush(dc, window, data);
    if (font != 0) SelectObject(dc, font);
}

// Draws the button again at once, as its state changed.
void Redraw(Window& window, UINT action) {
    DrawControlNow(window, [&](HDC dc) { Draw(window, dc, action); });
}

void SetPushed(Window& window, bool pushed) {
    ButtonData& data = ControlDataOf<ButtonData>(window);
    // Without this test every mouse move during tracking would draw the button again.
    if (data.pushed == pushed) return;
    data.pushed = pushed;
    Redraw(window, ODA_SELECT);
}

// Runs the parent's code before it returns, and that code may destroy the button; Click therefore
// calls it last.
void Notify(Window& window, WORD code) {
    if (Window* parent = FindWindowRecord(window.parent))
        Send(*parent, WM_COMMAND, window.id, MAKELONG(window.handle, code));
}

// Performs a click once the press is over, for the mouse, Space and ClickButton alike. Automatic
// types change their check first, so the parent finds the new state when BN_CLICKED arrives. Other
// types, plain check boxes and radio buttons among them, only notify.
void Click(Window& window) {
    // Keeps the record valid to the end of the function, so that `destroyed` can still be read
    // after messages whose handlers may destroy the window.
    auto keep = KeepAlive(window);
    ButtonData& data = ControlDataOf<ButtonData>(window);
    switch (ControlType(window)) {
    case BS_AUTOCHECKBOX: Send(window, BM_SETCHECK, data.check ? 0 : 1, 0); break;
    case BS_AUTO3STATE:
        // Goes round 0, 1, 2 and back: from 2, (2 + 1) % 3 is 0.
        Send(window, BM_SETCHECK, static_cast<WPARAM>((data.check + 1) % 3), 0);
        break;
    case BS_AUTORADIOBUTTON:
        // The other automatic radio buttons of the group lose their dots.
        for (HWND other : GroupOf(window.handle)) {
            Window* w = FindWindowRecord(other);
            // The group may hold this button itself and controls of other classes; both are passed
            // over.
            if (w == nullptr || w == &window || !IsClass(*w, "BUTTON")) continue;
            if (ControlType(*w) == BS_AUTORADIOBUTTON) Send(*w, BM_SETCHECK, 0, 0);
        }
        Send(window, BM_SETCHECK, 1, 0);
        break;
    default: break;
    }
    if (!window.destroyed) Notify(window, BN_CLICKED);
}

LRESULT DialogCode(const Window& window) {
    int type = ControlType(window);
    // Tells the dialog code what kind of button this is. The default and the plain push button
    // answer differently, a group box answers as static text, and check boxes and owner-drawn
    // buttons are just buttons.
    if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (type == BS_PUSHBUTTON || type == BS_USERBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (type == BS_GROUPBOX) return DLGC_STATIC;
    return DLGC_BUTTON;
}

bool PointInside(const Window& window, LPARAM lParam) {
    // The words are signed: with the mouse captured the pointer may be left of or above the
    // button, and 0xFFFB then means -5.
    int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    return x >= 0 && y >= 0 && x < window.client.right - window.client.left &&
           y < window.client.bottom - window.client.top;
}

// Ends a press without a click, whichever way it began. It is harmless when nothing is pressed.
void EndTracking(Window& window) {
    ButtonData& data = ControlDataOf<ButtonData>(window);
    if (data.tracking) {
        data.tracking = false;
        // Another window may have taken the capture meanwhile, and it must keep it.
        if (GetCapture() == window.handle) ReleaseCapture();
    }
    // Runs without tracking too, so that a button held down by Space comes up when it loses the
    // focus; the later release of the key then finds it up and does not click.
    SetPushed(window, false);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* found = FindWindowRecord(hwnd);
    if (found == nullptr) return 0;
    Window& window = *found;
    // Many cases below run foreign code through messages. This keeps `window` and `data` usable
    // until the return, and the tests of `destroyed` stop work on a window that has gone.
    auto keep = KeepAlive(window);
    ButtonData& data = ControlDataOf<ButtonData>(window);
    int type = ControlType(window);
    switch (message) {
    case WM_PAINT: return PaintControl(hwnd, [&](HDC dc) { Draw(window, dc, ODA_DRAWENTIRE); });
    case WM_ERASEBKGND: return TRUE; // WM_PAINT covers what needs covering
    case WM_GETDLGCODE: return DialogCode(window);
    case WM_NCHITTEST:
        // A group box lets the mouse through to what lies behind it.
        if (type == BS_GROUPBOX) return HTTRANSPARENT;
        break;
    case WM_SETFONT:
        data.font = static_cast<HFONT>(wParam);
        if (LOWORD(lParam)) Redraw(window, ODA_DRAWENTIRE);
        return 0;
    case WM_GETFONT: return data.font;
    case WM_SETTEXT: {
        // The default procedure stores the new text, so the drawing has to wait until it is done.
        LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
        if (!window.destroyed) Redraw(window, ODA_DRAWENTIRE);
        return result;
    }
    case WM_ENABLE: Redraw(window, ODA_DRAWENTIRE); return 0;
    case WM_SETFOCUS:
        data.focused = true;
        Redraw(window, ODA_FOCUS);
        if (!window.destroyed) DialogFocusChanged(hwnd);
        return 0;
    case WM_KILLFOCUS:
        data.focused = false;
        EndTracking(window);
        Redraw(window, ODA_FOCUS);
        return 0;
    case WM_CANCELMODE: EndTracking(window); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX) return 0;
        // Moving the focus sends messages that may destroy the button, so it comes before the
        // capture; a destroyed button then never captures the mouse.
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (window.destroyed) return 0;
        SetCapture(hwnd);
        data.tracking = true;
        SetPushed(window, true);
        return 0;
    case WM_MOUSEMOVE:
        // The button comes up when the pointer leaves it and sinks again when it returns, while
        // tracking goes on.
        if (data.tracking) SetPushed(window, PointInside(window, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (!data.tracking) return 0;
        bool inside = PointInside(window, lParam);
        // The button is up and the capture released before the click, so the parent's handler
        // starts with the mouse free. `inside` was worked out beforehand.
        EndTracking(window);
        if (inside && !window.destroyed) Click(window);
        return 0;
    }
    case WM_KEYDOWN:
        // Space is ignored while the mouse holds the button. Repeated key messages change nothing,
        // as SetPushed returns when the state is the same.
        if (wParam == VK_SPACE && type != BS_GROUPBOX && !data.tracking) {
            SetPushed(window, true);
            return 0;
        }
        break;
    case WM_KEYUP:
        // A click needs the button to be down already, so a Space released over a button that is
        // up does nothing.
        if (wParam == VK_SPACE && data.pushed && !data.tracking) {
            SetPushed(window, false);
            if (!window.destroyed) Click(window);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == ' ') return 0; // Space works by its key, not its character
        break;
    case BM_GETCHECK: return IsCheck(type) || IsRadio(type) ? data.check : 0;
    case BM_SETCHECK: {
        if (!IsCheck(type) && !IsRadio(type)) return 0;
        // Three-state boxes cut the value at 2, the others take anything but 0 as checked: 5
        // becomes 2 in the first and 1 in the second.
        int wanted = (type == BS_3STATE || type == BS_AUTO3STATE) ? std::min<int>(wParam, 2)
                                                                  : (wParam != 0 ? 1 : 0);
        if (wanted != data.check) {
            data.check = wanted;
            Redraw(window, ODA_DRAWENTIRE);
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check value fills the low two bits, pressed adds 4 and the focus 8: a checked,
        // pressed button with the focus answers 1 + 4 + 8 = 13.
        return (IsCheck(type) || IsRadio(type) ? data.check : 0) | (data.pushed ? 0x0004 : 0) |
               (data.focused ? 0x0008 : 0);
    case BM_SETSTATE: SetPushed(window, wParam != 0); return 0;
    case BM_SETSTYLE:
        // The button's type and its other BS_ bits sit in the low word; the window's WS_ bits in
        // the high word must survive.
        window.style = (window.style & 0xFFFF0000) | wParam;
        if (LOWORD(lParam)) Redraw(window, ODA_DRAWENTIRE);
        return 0;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

void RegisterButtonClass() {
    WNDCLASS wc{};
    // With CS_DBLCLKS the second of two fast presses arrives as WM_LBUTTONDBLCLK, which ButtonProc
    // treats as one more press.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ButtonProc;
    wc.lpszClassName = "BUTTON";
    RegisterSystemClass(wc);
}

// Clicks a button from code, without the pressed look. Handles of other classes and group boxes
// are ignored.
void ClickButton(HWND hwnd) {
    Window* window = FindWindowRecord(hwnd);
    if (window == nullptr || !IsClass(*window, "BUTTON") || ControlType(*window) == BS_GROUPBOX)
        return;
    Click(*window);
}

} // namespace win16::user
