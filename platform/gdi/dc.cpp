// Device contexts. For now only information contexts of the display exist: they answer what the
// display can show. Drawing contexts come with the window system.
#include <windows.h>

#include "gdi/display.h"
#include "kernel/handle_table.h"

#include <cctype>
#include <memory>
#include <string_view>

namespace {

struct DeviceContext {
    bool informationOnly = true;
};

win16::HandleTable<DeviceContext>& Contexts() {
    static win16::HandleTable<DeviceContext> table;
    return table;
}

bool IsDisplayDriver(LPCSTR driver) {
    if (driver == nullptr) return false;
    std::string_view name = driver;
    std::string_view display = "DISPLAY";
    if (name.size() != display.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != display[i]) return false;
    return true;
}

} // namespace

HDC WINAPI CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void FAR* initData) {
    // The display is the only device this system has; printers are not installed.
    if (!IsDisplayDriver(driver)) return 0;
    return Contexts().Add(std::make_unique<DeviceContext>());
}

BOOL WINAPI DeleteDC(HDC dc) { return Contexts().Remove(dc) ? TRUE : FALSE; }

COLORREF WINAPI GetNearestColor(HDC dc, COLORREF color) {
    if (Contexts().Get(dc) == nullptr) return static_cast<COLORREF>(-1); // CLR_INVALID
    return win16::gdi::NearestDisplayColor(color);
}
