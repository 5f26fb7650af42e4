// The dialog part of the script's dump (see dialog_dump.h): besides every control's text and
// state, a list box's and a combo box's selection and lines, and a scroll bar's range and
// position.
#include "harness/dialog_dump.h"

#include "harness/journal.h"

#include <windows.h>

#include <string>

namespace win16::harness {
namespace {

// Upper case lets the comparisons below match however the class name was written. If GetClassName
// fails, the result is an empty string.
std::string ClassName(HWND hwnd) {
    char name[64] = "";
    GetClassName(hwnd, name, sizeof name);
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The buffer has one byte more than the text, since GetWindowText also writes a terminator; the
// string is then cut to the count really copied. "OK" takes 3 bytes and ends as 2.
std::string Text(HWND hwnd) {
    int length = GetWindowTextLength(hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), length + 1)));
    return text;
}

// A list box's or a combo box's selection and lines; a scroll bar's range and position.
std::string ListMembers(HWND control, bool combo, DWORD style) {
    // List boxes and combo boxes answer matching messages under different numbers, so choosing the
    // numbers here lets one body serve both.
    UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT, current = combo ? CB_GETCURSEL : LB_GETCURSEL;
    UINT length = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, text = combo ? CB_GETLBTEXT : LB_GETTEXT;
    // The result is read as 16 bits, so that 0xFFFF counts as -1, no selection.
    int selected = static_cast<int16_t>(SendMessage(control, current, 0, 0));
    std::string out = ",\"selection\":" + std::to_string(selected < 0 ? -1 : selected);
    // Owner-drawn lines without strings hold the program's values, not texts.
    DWORD ownerDrawn = combo ? (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)
                             : (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
    DWORD hasStrings = combo ? CBS_HASSTRINGS : LBS_HASSTRINGS;
    // The "lines" member is then missing altogether, which keeps this case apart from an empty
    // list, written as [].
    if ((style & ownerDrawn) && !(style & hasStrings)) return out;
    out += ",\"lines\":[";
    int lines = static_cast<int>(SendMessage(control, count, 0, 0));
    for (int i = 0; i < lines; ++i) {
        // An error comes back negative and is treated as length 0, leaving one byte for the
        // terminator and an empty line in the dump, so later lines keep their index.
        auto size = static_cast<int16_t>(SendMessage(control, length, static_cast<WPARAM>(i), 0));
        std::string line(static_cast<size_t>(size < 0 ? 0 : size) + 1, '\0');
        SendMessage(control, text, static_cast<WPARAM>(i), POINTER_LPARAM(line.data()));
        line.resize(static_cast<size_t>(size < 0 ? 0 : size));
        if (i) out += ',';
        out += JsonQuote(line);
    }
    return out + "]";
}

// SB_CTL addresses the control itself as the scroll bar, not a bar on a window's edge.
std::string ScrollMembers(HWND control) {
    int low = 0, high = 0;
    GetScrollRange(control, SB_CTL, &low, &high);
    return ",\"range\":[" + std::to_string(low) + "," + std::to_string(high) +
           "],\"position\":" + std::to_string(GetScrollPos(control, SB_CTL));
}

const char* Bool(bool value) {
    return value ? "true" : "false";
}

// Builds one JSON object. Every member after the id brings its own leading comma, here and in the
// helpers, so an optional member can be left out without breaking the syntax.
std::string Control(HWND control) {
    std::string cls = ClassName(control);
    auto style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
    std::string out =
        "{\"id\":" + std::to_string(GetDlgCtrlID(control)) + ",\"class\":" + JsonQuote(cls);
    // The class is tested first because the low style bits mean different things in each class.
    if (cls == "EDIT" && (style & ES_PASSWORD))
        out += ",\"password\":true";
    else
        out += ",\"text\":" + JsonQuote(Text(control));
    out += std::string(",\"enabled\":") + Bool(IsWindowEnabled(control)) +
           ",\"visible\":" + Bool(IsWindowVisible(control)) +
           ",\"focus\":" + Bool(GetFocus() == control);
    if (cls == "EDIT") {
        // The start is in the low word and the end in the high word: 0x00050002 is written as
        // [2,5]. Equal numbers mean a caret with nothing selected.
        LRESULT sel = SendMessage(control, EM_GETSEL, 0, 0);
        out += ",\"selection\":[" + std::to_string(LOWORD(sel)) + "," +
               std::to_string(HIWORD(sel)) + "]";
    }
    if (cls == "LISTBOX" || cls == "COMBOBOX")
        out += ListMembers(control, cls == "COMBOBOX", style);
    if (cls == "SCROLLBAR") out += ScrollMembers(control);
    // A button's kind is a number in the low four bits, not a set of flags, so it is compared
    // whole. The kinds excluded here have no check state to report.
    int kind = static_cast<int>(style & 0x0F);
    if (cls == "BUTTON" && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON &&
        kind != BS_GROUPBOX && kind != BS_OWNERDRAW && kind != BS_USERBUTTON)
        out += ",\"check\":" + std::to_string(SendMessage(control, BM_GETCHECK, 0, 0));
    return out + "}";
}

} // namespace

// "#32770" is the class Windows gives its dialogs; a dialog with a class of its own yields an
// empty string. The member has no comma or braces around it, so the caller must place it inside an
// object.
std::string DialogDumpMember() {
    HWND dialog = GetActiveWindow();
    if (dialog == 0 || ClassName(dialog) != "#32770") return {};
    std::string out = "\"dialog\":{\"caption\":" + JsonQuote(Text(dialog)) + ",\"controls\":[";
    bool first = true;
    // Walks the dialog's direct children in their window order. Hidden and disabled controls are
    // listed too, told apart by their "visible" and "enabled" members.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != 0;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (!first) out += ",";
        first = false;
        out += Control(child);
    }
    return out + "]}";
}

} // namespace win16::harness
