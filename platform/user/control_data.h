// A control's own state, kept with its window as a Windows control keeps it in the window's extra
// bytes. Each control class declares its record as a WindowData; ControlDataOf<Record>(window)
// answers the window's record, made on the first message that asks for it, and USER destroys it
// with the window. Records are found by their type, so a window answers only the record of the
// class whose procedure asked.
//
//     struct EditData final : WindowData { std::string text; };
//     EditData& data = ControlDataOf<EditData>(window);
//
// ControlType is the kind of control that the low four bits of the style name for the classes
// that have kinds (BS_*, SS_*, CBS_*); the other bits are flags.
#pragma once

#include "user/window_internal.h"

#include <memory>
#include <type_traits>

namespace win16::user {

template <typename Record> Record& ControlDataOf(Window& window) {
    static_assert(std::is_base_of_v<WindowData, Record>, "a control's record is a WindowData");
    if (auto* data = dynamic_cast<Record*>(window.control.get())) return *data;
    window.control = std::make_unique<Record>();
    return static_cast<Record&>(*window.control);
}

// The record of a control that has one already, or null (no such window, or none made yet).
template <typename Record> Record* FindControlData(HWND control) {
    static_assert(std::is_base_of_v<WindowData, Record>, "a control's record is a WindowData");
    Window* window = FindWindowRecord(control);
    return window != nullptr ? dynamic_cast<Record*>(window->control.get()) : nullptr;
}

constexpr DWORD kControlTypeMask = 0x0F;

inline int ControlType(const Window& window) {
    return static_cast<int>(window.style & kControlTypeMask);
}

} // namespace win16::user
