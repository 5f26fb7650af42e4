// Dialog boxes: the dialog class and DefDlgProc, dialogs made from DLGTEMPLATE16 templates in
// dialog units of the template's font, modeless (CreateDialog, CreateDialogParam) and modal
// (DialogBox, DialogBoxParam) with a loop of their own, and EndDialog.
//
// A template's position is relative to its owner's client area (to the screen with DS_ABSALIGN
// or without an owner) and its size is the client area's; the dialog is moved onto the screen
// when it would leave it. With DS_SETFONT the font is the template's (bold, as Windows 3.1 makes
// dialog fonts) and every control gets it with WM_SETFONT; the base units are its average
// character width and its height. The dialog procedure answers TRUE for what it handled: then
// DefDlgProc answers DWL_MSGRESULT (or the procedure's own value for the messages that answer a
// handle); FALSE leaves the message to the dialog manager's own handling.
#include "user/controls.h"
#include "user/dialog_internal.h"
#include "user/eventloop.h"
#include "user/modal_loop.h"
#include "user/nonclient.h"
#include "user/ui_paint.h"
#include "win16/resource.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace win16::user {
namespace {

// What the dialog manager does with a message that the dialog procedure left alone.
LRESULT DefaultDialogMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The record can be null here: CreateDialogWindow attaches it after CreateWindowEx returns, so
    // messages sent during creation arrive without one. The cases below test for that.
    DialogData* data = DialogOf(hwnd);
    switch (message) {
    case WM_INITDIALOG: return FALSE;
    case WM_ERASEBKGND: {
        auto dc = static_cast<HDC>(wParam);
        // The colours go into the DC before WM_CTLCOLOR is sent, so a dialog procedure answering
        // that message can still replace them. The message travels through DefDlgProc, which hands
        // back the procedure's own value as the brush; 0 falls back to the window colour.
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        auto brush = static_cast<HBRUSH>(
            SendMessage(hwnd, WM_CTLCOLOR, wParam, MAKELONG(hwnd, CTLCOLOR_DLG)));
        if (brush == 0) brush = SysColorBrush(COLOR_WINDOW);
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, brush);
        return TRUE;
    }
    case WM_CLOSE: {
        // Closing is cancelling, by the Cancel button's own path.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel != 0 && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        // Posted, not sent, and it closes nothing by itself: the procedure has to act on IDCANCEL.
        // A dialog without a Cancel button still gets the command, with 0 as the control handle.
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, MAKELONG(cancel, BN_CLICKED));
        return 0;
    }
    case WM_ACTIVATE:
        if (data == nullptr) break;
        if (wParam == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != 0 && IsChild(hwnd, focus)) data->focus = focus;
        } else if (HWND focus = GetFocus(); focus == 0 || !IsChild(hwnd, focus)) {
            // The remembered control may have been destroyed since, or never set; then the first
            // tab item takes the focus.
            HWND target = IsWindow(data->focus) && IsChild(hwnd, data->focus)
                              ? data->focus
                              : NextTabItem(hwnd, 0, false);
            if (target != 0) SetDialogFocus(hwnd, target);
        }
        return 0;
    case WM_SETFOCUS:
        if (data != nullptr) {
            HWND target = IsWindow(data->focus) && IsChild(hwnd, data->focus)
                              ? data->focus
                              : NextTabItem(hwnd, 0, false);
            if (target != 0) SetDialogFocus(hwnd, target);
        }
        return 0;
    case WM_SHOWWINDOW:
        // Hiding saves the focus just as deactivation does, then goes on to DefWindowProc.
        if (data != nullptr && !wParam) {
            HWND focus = GetFocus();
            if (focus != 0 && IsChild(hwnd, focus)) data->focus = focus;
        }
        break;
    case WM_NEXTDLGCTL: {
        HWND target =
            LOWORD(lParam) ? static_cast<HWND>(wParam) : NextTabItem(hwnd, GetFocus(), wParam != 0);
        if (target != 0) SetDialogFocus(hwnd, target);
        return 0;
    }
    case DM_GETDEFID:
        if (data != nullptr && data->hasDefault) return MAKELONG(data->defaultId, DC_HASDEFID);
        return 0;
    case DM_SETDEFID:
        if (data == nullptr) return FALSE;
        data->defaultId = wParam;
        data->hasDefault = true;
        DialogFocusChanged(GetFocus() != 0 && IsChild(hwnd, GetFocus()) ? GetFocus() : hwnd);
        return TRUE;
    case WM_GETFONT: return data != nullptr ? data->font : 0;
    case WM_NCDESTROY:
        // A font the dialog does not own stays untouched. Clearing the field keeps WM_GETFONT from
        // answering a deleted handle.
        if (data != nullptr && data->ownsFont && data->font != 0) {
            DeleteObject(data->font);
            data->font = 0;
        }
        break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Answers 0 when the template names no font, which callers take as the system font. Otherwise the
// caller owns the new font.
HFONT TemplateFont(const DLGTEMPLATE16& t) {
    if (!(t.style & DS_SETFONT) || t.faceName == nullptr) return 0;
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    int dpi = ic != 0 ? GetDeviceCaps(ic, LOGPIXELSY) : 96;
    if (ic != 0) DeleteDC(ic);
    // A negative height asks CreateFont for character height without internal leading. At 96 dpi,
    // 9 points give 9 * 96 / 72 = 12, passed as -12.
    int height = -MulDivRound(t.pointSize, dpi, 72);
    return CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                      VARIABLE_PITCH | FF_SWISS, t.faceName);
}

std::string NameOfTemplate(LPCSTR name) {
    // Values below 0x10000 are integer ids, not pointers, and must not be read as strings: id 5
    // becomes "#5".
    auto value = reinterpret_cast<uintptr_t>(name);
    if (value < 0x10000) return std::string("#").append(std::to_string(value));
    return name;
}

// Makes a dialog from a template; answers its window, or 0 (with a line on standard error
// naming what failed) when the template or one of its controls cannot be made.
HWND CreateFromTemplate(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCFN proc,
                        LPARAM param, bool modal) {
    const Win16Resource* resource = FindModuleResource(instance, templateName, RT_DIALOG);
    if (resource == nullptr || resource->data == nullptr) {
        std::fprintf(stderr, "postlet: dialog template %s not found\n",
                     NameOfTemplate(templateName).c_str());
        return 0;
    }
    const auto& t = *static_cast<const DLGTEMPLATE16*>(resource->data);

    HFONT font = TemplateFont(t);
    TEXTMETRIC tm = FontMetrics(font);
    DWORD units = GetDialogBaseUnits();
    int baseX = font != 0 ? AverageCharWidth(font) : LOWORD(units);
    int baseY = font != 0 ? tm.tmHeight : HIWORD(units);
    // If either unit is unusable both are replaced, so the two always come from the same font.
    if (baseX <= 0 || baseY <= 0) {
        baseX = LOWORD(units);
        baseY = HIWORD(units);
    }

    // The dialog stays hidden while its controls are made and WM_INITDIALOG runs; the template's
    // own WS_VISIBLE is looked at again at the end.
    DWORD style = t.style & ~WS_VISIBLE;
    DWORD exStyle = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    if (t.style & DS_SYSMODAL) exStyle |= WS_EX_TOPMOST;
    // With base units 8 by 16, a template of 100 by 50 units gives a client area of 200 by 100
    // pixels. The frame is added around that.
    RECT client = MakeRect(0, 0, MulDivRound(t.cx, baseX, 4), MulDivRound(t.cy, baseY, 8));
    RECT frame = WindowRectForClient(style, exStyle, client);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = MulDivRound(t.x, baseX, 4), y = MulDivRound(t.y, baseY, 8);
    Window* ownerWindow = FindWindowRecord(owner);
    if (!(style & WS_CHILD)) {
        if (!(t.style & DS_ABSALIGN) && ownerWindow != nullptr) {
            x += ownerWindow->client.left;
            y += ownerWindow->client.top;
        }
        // The whole dialog stays on the screen.
        const ScreenSize& screen = Screen();
        // On a 640 pixel wide screen a 300 pixel dialog at x 500 moves to 340. The outer max wins
        // for a dialog larger than the screen, keeping its top left corner visible.
        x = std::max(0, std::min(x, screen.width - width));
        y = std::max(0, std::min(y, screen.height - height));
    }
    // Ownership of the font passes on here, even on failure: CreateDialogWindow deletes it when no
    // window can be made.
    HWND dialog = CreateDialogWindow(style, exStyle, MakeRect(x, y, x + width, y + height),
                                     t.caption != nullptr ? t.caption : "", owner, instance, proc,
                                     font, true);
    if (dialog == 0) return 0;
    DialogData* data = DialogOf(dialog);
    // These replace the system font's units set by CreateDialogWindow. They must be in place
    // before the loop, because MapDialogRect reads them for each control.
    data->baseX = baseX;
    data->baseY = baseY;
    data->modal = modal;
    if (font != 0) SendMessage(dialog, WM_SETFONT, font, FALSE);

    for (int i = 0; i < t.itemCount && t.items != nullptr; ++i) {
        const DLGITEMTEMPLATE16& item = t.items[i];
        // Corners are converted rather than sizes, so neighbouring controls share an edge: with
        // baseX 7, one ending at 12 and one starting at 12 both meet at pixel 21.
        RECT r = MakeRect(item.x, item.y, item.x + item.cx, item.y + item.cy);
        MapDialogRect(dialog, &r);
        HWND control = CreateWindowEx(0, item.className, item.text != nullptr ? item.text : "",
                                      (item.style | WS_CHILD) & ~WS_POPUP, r.left, r.top,
                                      r.right - r.left, r.bottom - r.top, dialog,
                                      static_cast<HMENU>(item.id), instance, nullptr);
        if (control == 0) {
            std::fprintf(stderr, "postlet: dialog %s: control %u of class %s cannot be made\n",
                         NameOfTemplate(templateName).c_str(), item.id,
                         item.className != nullptr ? NameOfTemplate(item.className).c_str()
                                                   : "(none)");
            DestroyWindow(dialog);
            return 0;
        }
        if (font != 0) SendMessage(control, WM_SETFONT, font, FALSE);
        // Creating a control and sending it messages runs window procedures that may destroy the
        // dialog, so the record is looked up afresh.
        data = DialogOf(dialog);
        if (data == nullptr) return 0;
        // The first default push button in template order wins. Class names below 0x10000 are ids
        // and cannot be compared as text; the low four style bits hold the button type.
        if (!data->hasDefault && item.className != nullptr &&
            reinterpret_cast<uintptr_t>(item.className) >= 0x10000 &&
            lstrcmpi(item.className, "BUTTON") == 0 && (item.style & 0x0F) == BS_DEFPUSHBUTTON) {
            data->defaultId = item.id;
            data->hasDefault = true;
        }
    }

    HWND first = NextTabItem(dialog, 0, false);
    // A TRUE answer asks for the focus to go to the first tab item, FALSE leaves it where the
    // procedure put it. The procedure may destroy the dialog or the control meanwhile, hence the
    // checks.
    if (SendMessage(dialog, WM_INITDIALOG, first, param) && IsWindow(dialog) && first != 0 &&
        IsWindow(first))
        SetDialogFocus(dialog, first);
    if (!IsWindow(dialog)) return 0;
    // The control that has the focus now (given by the procedure or by the rule above) gets it
    // back whenever the dialog is activated, its first showing included.
    if (DialogData* after = DialogOf(dialog)) {
        HWND focus = GetFocus();
        after->focus = focus != 0 && IsChild(dialog, focus) ? focus : 0;
    }
    // A dialog already ended during WM_INITDIALOG is not shown, but its handle is still returned
    // so that RunModalDialog can collect the result and destroy it.
    if ((t.style & WS_VISIBLE) && !(DialogOf(dialog) != nullptr && DialogOf(dialog)->ended))
        ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

} // namespace

// Answers null for an unknown window or one whose record is of another kind. The window owns the
// record, so look it up again after a call that may destroy the window.
DialogData* DialogOf(HWND dialog) {
    Window* window = FindWindowRecord(dialog);
    return window != nullptr ? dynamic_cast<DialogData*>(window->dialog.get()) : nullptr;
}

void RegisterDialogClass() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProc;
    // These extra bytes hold the dialog's window longs, among them DWL_MSGRESULT, which DefDlgProc
    // reads back.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = kDialogClass;
    RegisterSystemClass(wc);
}

RECT WindowRectForClient(DWORD style, DWORD exStyle, const RECT& client) {
    // The frame a style takes, measured on a window of that style.
    Window probe;
    probe.style = style & ~(WS_MINIMIZE | WS_MAXIMIZE);
    probe.exStyle = exStyle;
    // The frame is the difference between a big rectangle and its client area. If the inner one is
    // (4, 24, 3996, 3996), a client of (0, 0, 200, 100) yields (-4, -24, 204, 104).
    RECT big = MakeRect(0, 0, 4000, 4000);
    RECT inner = CalcClientRect(probe, big);
    return MakeRect(client.left - inner.left, client.top - inner.top,
                    client.right + (big.right - inner.right),
                    client.bottom + (big.bottom - inner.bottom));
}

HWND CreateDialogWindow(DWORD style, DWORD exStyle, const RECT& r, std::string_view caption,
                        HWND owner, HINSTANCE instance, DLGPROCFN proc, HFONT font, bool ownsFont) {
    // A string_view need not end in a null character, which CreateWindowEx requires.
    std::string title(caption);
    HWND dialog =
        CreateWindowEx(exStyle, kDialogClass, title.c_str(), style & ~WS_VISIBLE, r.left, r.top,
                       r.right - r.left, r.bottom - r.top, owner, 0, instance, nullptr);
    Window* window = FindWindowRecord(dialog);
    if (window == nullptr) {
        if (ownsFont && font != 0) DeleteObject(font);
        return 0;
    }
    // The procedure is attached only now, so it does not see the messages sent while the window
    // was being created.
    auto data = std::make_unique<DialogData>();
    data->proc = proc;
    data->font = font;
    data->ownsFont = ownsFont;
    DWORD units = GetDialogBaseUnits();
    data->baseX = LOWORD(units);
    data->baseY = HIWORD(units);
    window->dialog = std::move(data);
    return dialog;
}

int RunModalDialog(HWND dialog, HWND owner, int filterCode, const std::function<void()>& whenIdle) {
    DialogData* data = DialogOf(dialog);
    if (data == nullptr) return -1;
    data->modal = true;
    // When EndDialog came during WM_INITDIALOG, the owner is left enabled, nothing is shown and
    // the loop ends on its first pass.
    if (!data->ended) {
        // An owner that was already disabled is not marked, so it stays disabled afterwards.
        if (owner != 0 && IsWindowEnabled(owner)) {
            EnableWindow(owner, FALSE);
            if ((data = DialogOf(dialog)) == nullptr) return -1;
            data->ownerDisabled = true;
        }
        if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    }
    MSG msg;
    while (true) {
        data = DialogOf(dialog);
        if (data == nullptr || data->ended) break;
        if (whenIdle && !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
            whenIdle();
            data = DialogOf(dialog);
            if (data == nullptr || data->ended) break;
            // The idle callback may have queued messages, so the queue is checked again; waiting
            // at once could leave them lying.
            if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
                WaitForWork();
                continue;
            }
        }
        if (!NextModalMessage(msg)) break;
        if (!IsWindow(dialog)) break;
        // Messages consumed by the dialog's keyboard interface must not be dispatched a second
        // time.
        if (!DialogMessage(dialog, msg, filterCode)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    data = DialogOf(dialog);
    // The result is copied out before DestroyWindow, since the record goes with the window.
    int result = data != nullptr && data->ended ? data->result : -1;
    if (data != nullptr && data->ownerDisabled && IsWindow(owner)) {
        data->ownerDisabled = false;
        EnableWindow(owner, TRUE);
    }
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return result;
}

} // namespace win16::user

using namespace win16::user;

LRESULT WINAPI DefDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogData* data = DialogOf(hwnd);
    if (data != nullptr && data->proc != nullptr) {
        Window* window = FindWindowRecord(hwnd);
        // The procedure may destroy its own window; the record is held so that the destroyed flag
        // can still be read afterwards.
        auto keep = KeepAlive(*window);
        BOOL handled = data->proc(hwnd, message, wParam, lParam);
        if (window->destroyed) return handled;
        if (handled) {
            switch (message) {
            case WM_CTLCOLOR:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_QUERYDRAGICON:
            // The cast to WORD prevents sign extension: a handle of 0x8001 is answered as
            // 0x00008001.
            case WM_INITDIALOG: return static_cast<LRESULT>(static_cast<WORD>(handled));
            // A procedure that answers TRUE has to store its result in DWL_MSGRESULT first, or the
            // sender gets whatever was left there.
            default: return GetWindowLong(hwnd, DWL_MSGRESULT);
            }
        }
    }
    if (!IsWindow(hwnd)) return 0;
    return DefaultDialogMessage(hwnd, message, wParam, lParam);
}

HWND WINAPI CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCFN proc,
                              LPARAM param) {
    return CreateFromTemplate(instance, templateName, owner, proc, param, false);
}

HWND WINAPI CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCFN proc) {
    return CreateDialogParam(instance, templateName, owner, proc, 0);
}

int WINAPI DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCFN proc,
                          LPARAM param) {
    HWND dialog = CreateFromTemplate(instance, templateName, owner, proc, param, true);
    if (dialog == 0) return -1;
    Window* ownerWindow = FindWindowRecord(owner);
    // The modal loop disables the owner's top-level window, since disabling just a child would
    // leave the rest of that window usable.
    HWND top = ownerWindow != nullptr ? TopLevelOf(*ownerWindow).handle : 0;
    return RunModalDialog(dialog, top, MSGF_DIALOGBOX);
}

int WINAPI DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCFN proc) {
    return DialogBoxParam(instance, templateName, owner, proc, 0);
}

// Ending only records the result and hides the window. RunModalDialog sees the flag on its next
// pass and destroys the dialog; a modeless one stays hidden until its program destroys it.
void WINAPI EndDialog(HWND dialog, int result) {
    DialogData* data = DialogOf(dialog);
    if (data == nullptr) return;
    data->ended = true;
    data->result = result;
    Window* window = FindWindowRecord(dialog);
    HWND owner = window != nullptr ? window->owner : 0;
    // The owner is enabled before the dialog goes, so that activation can return to it.
    if (data->modal && data->ownerDisabled && IsWindow(owner)) {
        data->ownerDisabled = false;
        EnableWindow(owner, TRUE);
    }
    // Read before hiding, because hiding the window can itself move the activation.
    bool wasActive = GetActiveWindow() == dialog;
    ShowWindow(dialog, SW_HIDE);
    if (wasActive && owner != 0 && IsWindowVisible(owner) && IsWindowEnabled(owner) &&
        GetActiveWindow() != owner)
        SetActiveWindow(owner);
}
