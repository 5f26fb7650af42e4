// The resources of modules. A Windows module carries its resources inside its file; here a module
// hands the layer a table of them once (the start-up code does it for the program), and USER and
// the dialog manager look resources up by module, type and name.
//
// A name is a text, compared without regard to case as Windows compares resource names, or an
// integer id made with MAKEINTRESOURCE. The text "#123" names the id 123, as in Windows. A module
// that registers a second table replaces its first one.
#include <windows.h>

#include <win16/resource.h>

#include "kernel/ansi_case.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace win16::kernel {
namespace {

struct ModuleResources {
    HINSTANCE module = 0;
    const Win16Resource* table = nullptr;
};

struct ResourceState {
    std::vector<ModuleResources> modules;
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

bool IsIntegerName(LPCSTR name) {
    return reinterpret_cast<uintptr_t>(name) <= 0xFFFF;
}

// The id that a name stands for: MAKEINTRESOURCE values, and texts of the form "#123".
std::optional<WORD> IdOf(LPCSTR name) {
    if (IsIntegerName(name)) return static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    std::string_view text = name;
    if (text.size() < 2 || text.size() > 6 || text[0] != '#') return std::nullopt;
    unsigned value = 0;
    for (char c : text.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFF) return std::nullopt;
    return static_cast<WORD>(value);
}

bool SameName(LPCSTR wanted, LPCSTR entry) {
    auto wantedId = IdOf(wanted);
    auto entryId = IdOf(entry);
    if (wantedId || entryId) return wantedId && entryId && *wantedId == *entryId;
    return SameNameIgnoringCase(wanted, entry);
}

} // namespace
} // namespace win16::kernel

void WINAPI RegisterResources(HINSTANCE module, const Win16Resource* table) {
    auto& modules = win16::kernel::State().modules;
    for (auto& entry : modules) {
        if (entry.module == module) {
            entry.table = table;
            return;
        }
    }
    modules.push_back({module, table});
}

const Win16Resource* WINAPI FindModuleResource(HINSTANCE module, LPCSTR name, WORD type) {
    if (name == nullptr) return nullptr;
    for (const auto& entry : win16::kernel::State().modules) {
        if (entry.module != module || entry.table == nullptr) continue;
        for (const Win16Resource* r = entry.table; r->data != nullptr; ++r)
            if (r->type == type && r->name != nullptr && win16::kernel::SameName(name, r->name))
                return r;
    }
    return nullptr;
}
