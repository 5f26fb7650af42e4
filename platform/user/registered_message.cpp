// RegisterWindowMessage: message numbers that programs agree on by name, from 0xC000 up. The same
// name, in any letter case, gives the same number for as long as the system runs.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;

std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}

bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

UINT WINAPI RegisterWindowMessage(LPCSTR name) {
    if (name == nullptr || *name == '\0') return 0;
    // Windows' atom names end at 255 characters.
    std::string key(name, strnlen(name, 255));
    auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], key)) return static_cast<UINT>(kFirstRegistered + i);
    if (names.size() > kLastRegistered - kFirstRegistered) return 0;
    names.push_back(key);
    return static_cast<UINT>(kFirstRegistered + names.size() - 1);
}
