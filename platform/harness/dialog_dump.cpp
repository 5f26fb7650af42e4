// The dialog part of the script's dump (see dialog_dump.h).
#include "harness/dialog_dump.h"

#include "harness/journal.h"

#include <windows.h>

#include <string>

namespace win16::harness {
namespace {

std::string ClassName(HWND hwnd) {
    char name[64] = "";
    GetClassName(hwnd, name, sizeof name);
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string Text(HWND hwnd) {
    int length = GetWindowTextLength(hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(hwnd, text.data(), length + 1)));
    return text;
}

const char* Bool(bool value) {
    return value ? "true" : "false";
}

std::string Control(HWND control) {
    std::string cls = ClassName(control);
    auto style = static_cast<DWORD>(GetWindowLong(control, GWL_STYLE));
    std::string out =
        "{\"id\":" + std::to_string(GetDlgCtrlID(control)) + ",\"class\":" + JsonQuote(cls);
    if (cls == "EDIT" && (style & ES_PASSWORD))
        out += ",\"password\":true";
    else
        out += ",\"text\":" + JsonQuote(Text(control));
    out += std::string(",\"enabled\":") + Bool(IsWindowEnabled(control)) +
           ",\"visible\":" + Bool(IsWindowVisible(control)) +
           ",\"focus\":" + Bool(GetFocus() == control);
    if (cls == "EDIT") {
        LRESULT sel = SendMessage(control, EM_GETSEL, 0, 0);
        out += ",\"selection\":[" + std::to_string(LOWORD(sel)) + "," +
               std::to_string(HIWORD(sel)) + "]";
    }
    int kind = static_cast<int>(style & 0x0F);
    if (cls == "BUTTON" && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON &&
        kind != BS_GROUPBOX && kind != BS_OWNERDRAW && kind != BS_USERBUTTON)
        out += ",\"check\":" + std::to_string(SendMessage(control, BM_GETCHECK, 0, 0));
    return out + "}";
}

} // namespace

std::string DialogDumpMember() {
    HWND dialog = GetActiveWindow();
    if (dialog == 0 || ClassName(dialog) != "#32770") return {};
    std::string out = "\"dialog\":{\"caption\":" + JsonQuote(Text(dialog)) + ",\"controls\":[";
    bool first = true;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != 0;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (!first) out += ",";
        first = false;
        out += Control(child);
    }
    return out + "]}";
}

} // namespace win16::harness
