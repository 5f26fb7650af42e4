// The Colours dialog. Every move of a slider stores the mixed colour into Settings at once and
// shows it in the samples, so the user sees the result while scrolling; Cancel puts back what
// the dialog found. The header's text colours and the window colours are kept at the display's
// nearest solid colour, as dithered text or window colours would look wrong, while the header
// background keeps the exact mix.
#include "dialogs/colors.h"

#include "common/program.h"
#include "common/settings.h"

#include <cstdio>

namespace {

enum {
    AreaList = 111,
    DefaultsButton = 112,
    HeaderSample = 113,
    NoMailSample = 114,
    MailSample = 115,
    HelpButton = 116,
    RedBar = 200,
    GreenBar = 201,
    BlueBar = 202
};
enum { HelpContext = 2 };

const char* const AreaNames[5] = {"Headers background", "From line text", "Subject line text",
                                  "No mail window", "Have mail window"};
const char FromText[] = "From line";
const char SubjectText[] = "Subject line";

// The layout of the three samples in their own client coordinates. MeasureSamples fills it once at
// opening; painting, invalidating and hit testing then read the same numbers, so a click area
// stays with its text.
struct SAMPLES {
    RECT headerFill;  // the header sample's fill rectangle
    RECT pictureFill; // the two picture samples share one size
    int16_t textX, fromY, subjectY;
    RECT fromHit, subjectHit; // bounds included
    int16_t iconX, iconY;
};

DWORD ColorsAtOpening[5];
// Holds the mix as the user set it, even where ColorList gets the nearest solid colour instead.
// Small slider steps therefore add up and do not snap back to the rounded colour.
int16_t Component[3]; // red, green, blue, as the sliders show them
SAMPLES Samples;
// Indexed by sample id minus HeaderSample, the number each sample procedure passes to
// CallPrevious. 0 means that the sample is not subclassed.
LONG PreviousProc[3]; // of samples 113, 114, 115

// A client rectangle with the top raised by one pixel and the right edge moved out by two, so the
// fill reaches into the corners that the button's own frame would leave.
RECT FillRectOf(HWND sample) {
    RECT r;
    GetClientRect(sample, &r);
    r.top -= 1;
    r.right += 2;
    return r;
}

RECT Rect(int left, int top, int right, int bottom) {
    return RECT{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                static_cast<int16_t>(bottom)};
}

void MeasureSamples(HWND dialog) {
    HWND header = GetDlgItem(dialog, HeaderSample);
    TEXTMETRIC tm{};
    HDC dc = GetDC(header);
    GetTextMetrics(dc, &tm);
    ReleaseDC(header, dc);
    int cw = tm.tmAveCharWidth, th = tm.tmHeight;

    SAMPLES& s = Samples;
    s.headerFill = FillRectOf(header);
    const RECT& f = s.headerFill;
    // Centres a text of 11 average characters; both lines start at this x. With a client width of
    // 200 the fill runs from 0 to 202, and cw = 8 gives (203 - 88) / 2 = 57.
    s.textX = static_cast<int16_t>((f.right - f.left + 1 - 11 * cw) / 2);
    // Puts the two lines around the middle, four pixels apart. With a client height of 60 the fill
    // runs from -1 to 60; for th = 16, fromY is 62 / 2 - 16 - 4 = 11 and subjectY is 60 - 11 - 16
    // - 2 = 31.
    s.fromY = static_cast<int16_t>((f.bottom - f.top + 1) / 2 - th - 4);
    s.subjectY = static_cast<int16_t>(f.bottom - s.fromY - th - 2);
    // The click areas reach four pixels left of and above their text. In the example above they
    // span rows 7 to 27 and 27 to 47, so they share row 27; TEXTBOXPROC tests the From line first
    // and gives it that row.
    s.fromHit = Rect(s.textX - 4, s.fromY - 4, s.textX + 9 * cw, s.fromY + th);
    s.subjectHit = Rect(s.textX - 4, s.subjectY - 4, s.textX + 11 * cw + 1, s.subjectY + th);

    s.pictureFill = FillRectOf(GetDlgItem(dialog, NoMailSample));
    const RECT& p = s.pictureFill;
    // Half of a 32-pixel icon is taken off across, and two pixels more down, which sets the icon
    // slightly above the middle. A client area of 64 by 64 gives x = 67 / 2 - 16 = 17 and y = 66 /
    // 2 - 18 = 15.
    s.iconX = static_cast<int16_t>((p.right - p.left + 1) / 2 - 16);
    s.iconY = static_cast<int16_t>((p.bottom - p.top + 1) / 2 - 18);
}

BOOL Inside(const RECT& r, int x, int y) {
    // Right and bottom count as inside, unlike in PtInRect, which leaves them out.
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

void FillWith(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void WriteLine(HDC dc, int y, LPCSTR text, int length, COLORREF color) {
    // The transparent mode keeps the sample's fill visible between the letters. Mode and colour
    // are put back because the DC belongs to the caller.
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, color);
    TextOut(dc, Samples.textX, y, text, length);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

void PaintHeaderSample(HDC dc) {
    // The fill has to come first, as it covers the whole sample, including any text drawn before.
    FillWith(dc, Samples.headerFill, Settings.ColorList[ColorHeaderBack]);
    WriteLine(dc, Samples.fromY, FromText, 9, Settings.ColorList[ColorFromText]);
    WriteLine(dc, Samples.subjectY, SubjectText, 12, Settings.ColorList[ColorSubjectText]);
}

void PaintPictureSample(HDC dc, COLORREF color, HICON icon) {
    FillWith(dc, Samples.pictureFill, color);
    DrawIcon(dc, Samples.iconX, Samples.iconY, icon);
}

// Repaints the whole header sample now, rather than waiting for the next paint, so a slider
// drag shows every step.
void RepaintHeaderSample(HWND dialog) {
    HWND header = GetDlgItem(dialog, HeaderSample);
    HDC dc = GetDC(header);
    PaintHeaderSample(dc);
    ReleaseDC(header, dc);
}

void InvalidatePicture(HWND dialog, int id) {
    // The erase flag must be TRUE: the picture samples are painted in WM_ERASEBKGND, so a paint
    // without an erase would leave the old colour.
    InvalidateRect(GetDlgItem(dialog, id), &Samples.pictureFill, TRUE);
}

// The components of a colour onto the sliders.
void ShowComponents(HWND dialog, DWORD color) {
    // A COLORREF holds red in its low byte, then green, then blue: 16711680 is 0xFF0000 and shows
    // as 0, 0, 255.
    Component[0] = static_cast<int16_t>(color & 0xFF);
    Component[1] = static_cast<int16_t>((color >> 8) & 0xFF);
    Component[2] = static_cast<int16_t>((color >> 16) & 0xFF);
    for (int i = 0; i < 3; ++i)
        SetScrollPos(GetDlgItem(dialog, RedBar + i), SB_CTL, Component[i], TRUE);
}

int SelectedArea(HWND dialog) {
    LRESULT area = SendDlgItemMessage(dialog, AreaList, LB_GETCURSEL, 0, 0);
    return area >= 0 && area < 5 ? static_cast<int>(area) : 0;
}

// A picked area, told to the dialog exactly as a click in the list would tell it.
void PickArea(HWND sample, int area) {
    HWND dialog = GetParent(sample);
    HWND list = GetDlgItem(dialog, AreaList);
    // LB_SETCURSEL sends no notification of its own, so the LBN_SELCHANGE that loads the sliders
    // has to be sent by hand.
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(area), 0);
    SendMessage(dialog, WM_COMMAND, AreaList, MAKELONG(list, LBN_SELCHANGE));
}

// The text colours: the nearest solid colour, stored and drawn only when it differs, over the
// background as it is.
void ApplyTextColor(HWND dialog, int index, COLORREF color) {
    HWND header = GetDlgItem(dialog, HeaderSample);
    HDC dc = GetDC(header);
    COLORREF nearest = GetNearestColor(dc, color);
    if (nearest != Settings.ColorList[index]) {
        Settings.ColorList[index] = nearest;
        if (index == ColorFromText)
            WriteLine(dc, Samples.fromY, FromText, 9, nearest);
        else
            WriteLine(dc, Samples.subjectY, SubjectText, 12, nearest);
    }
    ReleaseDC(header, dc);
}

void ApplyWindowColor(HWND dialog, int index, COLORREF color) {
    int id = index == ColorNoMailBack ? NoMailSample : MailSample;
    HWND sample = GetDlgItem(dialog, id);
    HDC dc = GetDC(sample);
    COLORREF nearest = GetNearestColor(dc, color);
    ReleaseDC(sample, dc);
    // Slider steps that round to the colour already stored end here, which saves a repaint and
    // leaves the changed flag alone, so Setup does not remake a picture for nothing.
    if (nearest == Settings.ColorList[index]) return;
    Settings.ColorList[index] = nearest;
    InvalidatePicture(dialog, id);
    if (index == ColorNoMailBack)
        NoMailColorChanged = 1;
    else
        MailColorChanged = 1;
}

void OnScroll(HWND dialog, WPARAM code, LPARAM lParam) {
    HWND bar = static_cast<HWND>(HIWORD(lParam));
    int which = GetDlgCtrlID(bar) - RedBar;
    if (which < 0 || which > 2) return;
    int v = Component[which];
    switch (code) {
    // The steps stop at the ends of 0 to 255, so a component always fits its byte in the mix. A
    // page is 16: from 10 a page up gives 0, from 238 a page down gives 254, and from 239 or more
    // it gives 255.
    case SB_LINEUP: v = v > 0 ? v - 1 : 0; break;
    case SB_LINEDOWN: v = v < 255 ? v + 1 : 255; break;
    case SB_PAGEUP: v = v > 16 ? v - 16 : 0; break;
    case SB_PAGEDOWN: v = v < 255 - 16 ? v + 16 : 255; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: v = static_cast<int16_t>(LOWORD(lParam)); break;
    case SB_TOP: v = 0; break;
    case SB_BOTTOM: v = 255; break;
    default: break;
    }
    Component[which] = static_cast<int16_t>(v);
    SetScrollPos(bar, SB_CTL, v, TRUE);

    // The reverse of ShowComponents: 255, 255, 0 gives 255 + 256 * 255 = 65535.
    COLORREF color = static_cast<DWORD>(Component[0]) + 256 * static_cast<DWORD>(Component[1]) +
                     65536 * static_cast<DWORD>(Component[2]);
    // The list line is also the index into ColorList, so the selected area decides both which
    // colour is stored and how it is rounded and shown.
    int area = SelectedArea(dialog);
    switch (area) {
    case ColorHeaderBack:
        Settings.ColorList[ColorHeaderBack] = color;
        RepaintHeaderSample(dialog);
        break;
    case ColorFromText:
    case ColorSubjectText: ApplyTextColor(dialog, area, color); break;
    default: ApplyWindowColor(dialog, area, color); break;
    }
}

void OnDefaults(HWND dialog) {
    // The old colours are kept for the comparison below: only a window colour that really changes
    // makes Setup draw its picture again.
    DWORD before[5];
    for (int i = 0; i < 5; ++i) before[i] = Settings.ColorList[i];
    unsigned long c[5];
    std::sscanf(DEFAULT_COLOR_LIST, "%lu,%lu,%lu,%lu,%lu", &c[0], &c[1], &c[2], &c[3], &c[4]);
    for (int i = 0; i < 5; ++i) Settings.ColorList[i] = static_cast<DWORD>(c[i]);
    if (Settings.ColorList[ColorNoMailBack] != before[ColorNoMailBack]) NoMailColorChanged = 1;
    if (Settings.ColorList[ColorMailBack] != before[ColorMailBack]) MailColorChanged = 1;
    RepaintHeaderSample(dialog);
    InvalidatePicture(dialog, NoMailSample);
    InvalidatePicture(dialog, MailSample);
    // The sliders still show the old colour of the selected area; without this the next slider
    // step would mix from it and undo the default.
    ShowComponents(dialog, Settings.ColorList[SelectedArea(dialog)]);
}

// The scroll bars show their own colour: the main window's pure brushes, aligned to the dialog
// so that a patterned brush on a display with few colours would not shift from bar to bar.
HBRUSH BarBrush(HWND dialog, HDC dc, HWND bar) {
    int which = GetDlgCtrlID(bar) - RedBar;
    // 0 leaves a scroll bar that is not one of the three sliders, or one whose brush does not
    // exist, to the default colours.
    if (which < 0 || which > 2) return 0;
    HBRUSH brush = which == 0 ? RedBrush : which == 1 ? GreenBrush : BlueBrush;
    if (brush == 0) return 0;
    // The brush must be unrealized before the new origin is set, since a brush already realized
    // would keep its old alignment.
    UnrealizeObject(brush);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    SetBrushOrg(dc, origin.x, origin.y);
    return brush;
}

void Subclass(HWND dialog) {
    // The order must follow the sample ids 113 to 115, because the loop pairs them by index.
    const WNDPROCFN procs[3] = {TEXTBOXPROC, NOMAILBOXPROC, NEWMAILBOXPROC};
    for (int i = 0; i < 3; ++i)
        PreviousProc[i] = SetWindowLong(GetDlgItem(dialog, HeaderSample + i), GWL_WNDPROC,
                                        MakeFarPointer(reinterpret_cast<const void*>(procs[i])));
}

void Unsubclass(HWND dialog) {
    for (int i = 0; i < 3; ++i) {
        if (PreviousProc[i] != 0)
            SetWindowLong(GetDlgItem(dialog, HeaderSample + i), GWL_WNDPROC, PreviousProc[i]);
        PreviousProc[i] = 0;
    }
}

LRESULT CallPrevious(int sample, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The stored long is turned back into a callable procedure here. If there is none,
    // DefWindowProc answers, so a message is never dropped.
    auto proc = reinterpret_cast<WNDPROCFN>(ResolveFarPointer(PreviousProc[sample]));
    return proc != nullptr ? CallWindowProc(proc, window, message, wParam, lParam)
                           : DefWindowProc(window, message, wParam, lParam);
}

void EndColorDialog(HWND dialog, int result) {
    // OK and Cancel both end here, so the samples have their own procedures back before the dialog
    // goes away.
    Unsubclass(dialog);
    EndDialog(dialog, result);
}

void OnInit(HWND dialog) {
    HelpTarget = dialog;
    // Taken before any control can change a colour, as Cancel restores from this copy.
    for (int i = 0; i < 5; ++i) ColorsAtOpening[i] = Settings.ColorList[i];
    HWND list = GetDlgItem(dialog, AreaList);
    // Each name is inserted at its own index, which keeps the list lines equal to the ColorList
    // indexes that SelectedArea returns.
    for (int i = 0; i < 5; ++i)
        SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(i), MakeFarPointer(AreaNames[i]));
    SendMessage(list, LB_SETCURSEL, 0, 0);
    // The order matters: the sample procedures paint from Samples, so it is measured before
    // Subclass puts them in place, and the sliders need their range before ShowComponents sets
    // positions, which are held within the range.
    MeasureSamples(dialog);
    for (int i = 0; i < 3; ++i)
        SetScrollRange(GetDlgItem(dialog, RedBar + i), SB_CTL, 0, 255, FALSE);
    ShowComponents(dialog, Settings.ColorList[ColorHeaderBack]);
    Subclass(dialog);
}

} // namespace

BOOL CALLBACK COLORDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: OnInit(dialog); return TRUE;
    case WM_HSCROLL: OnScroll(dialog, wParam, lParam); return TRUE;
    case WM_CTLCOLOR:
        if (HIWORD(lParam) != CTLCOLOR_SCROLLBAR) return FALSE;
        // For WM_CTLCOLOR the dialog procedure's result is the brush handle itself, not a yes or
        // no; 0 means the default brush.
        return static_cast<BOOL>(
            BarBrush(dialog, static_cast<HDC>(wParam), static_cast<HWND>(LOWORD(lParam))));
    case WM_USER:
        if (wParam != HELP_REQUEST) return FALSE;
        WinHelp(dialog, HelpFile, HELP_CONTEXT, HelpContext);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        // Nothing is left to store: the sliders and Defaults have already written to Settings.
        case IDOK: EndColorDialog(dialog, 1); return TRUE;
        case IDCANCEL:
            for (int i = 0; i < 5; ++i) Settings.ColorList[i] = ColorsAtOpening[i];
            EndColorDialog(dialog, 0);
            return TRUE;
        case AreaList:
            if (HIWORD(lParam) == LBN_SELCHANGE)
                ShowComponents(dialog, Settings.ColorList[SelectedArea(dialog)]);
            return TRUE;
        case DefaultsButton: OnDefaults(dialog); return TRUE;
        case HelpButton: WinHelp(dialog, HelpFile, HELP_CONTEXT, HelpContext); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

LRESULT CALLBACK TEXTBOXPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: PaintHeaderSample(static_cast<HDC>(wParam)); return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // The halves of lParam are signed coordinates; without the casts a negative one would read
        // as a large positive number.
        int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
        int area = Inside(Samples.fromHit, x, y)      ? ColorFromText
                   : Inside(Samples.subjectHit, x, y) ? ColorSubjectText
                                                      : ColorHeaderBack;
        PickArea(window, area);
        return 0;
    }
    default: return CallPrevious(0, window, message, wParam, lParam);
    }
}

LRESULT CALLBACK NOMAILBOXPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // The colour is read from Settings at each erase, so an invalidated sample shows what
        // ApplyWindowColor has just stored.
        PaintPictureSample(static_cast<HDC>(wParam), Settings.ColorList[ColorNoMailBack],
                           NoMailIcon);
        return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: PickArea(window, ColorNoMailBack); return 0;
    default: return CallPrevious(1, window, message, wParam, lParam);
    }
}

LRESULT CALLBACK NEWMAILBOXPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        PaintPictureSample(static_cast<HDC>(wParam), Settings.ColorList[ColorMailBack], MailIcon);
        return 1;
    case WM_LBUTTONDOWN:
    // The click ends here and does not reach the button's own procedure, so the sample is not
    // pressed like a button.
    case WM_RBUTTONDOWN: PickArea(window, ColorMailBack); return 0;
    default: return CallPrevious(2, window, message, wParam, lParam);
    }
}
