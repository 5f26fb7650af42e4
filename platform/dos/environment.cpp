// The program's environment: built once from the host's, with host paths shown in DOS form.
//
// Every host variable is kept, in the host's order and with its exact name. A value that is an
// absolute host path (it begins with "/" and holds no ":") is shown in its DOS form; should no
// drive reach it, it is kept as it was rather than lost. PATH becomes the DOS forms of its
// absolute folders joined by ";"; relative and unreachable folders are left out, since no DOS
// path could name them. Names are looked up with exactly their case, as DOS keeps them.
#include "dos/dos_internal.h"

#include <dos.h>
#include <windows.h>

#include <cstring>

extern char** environ;

namespace win16::dos {
namespace {

struct EnvironmentState {
    bool built = false;
    std::string block; // "NAME=value\0...NAME=value\0\0"
};

EnvironmentState& State() {
    static EnvironmentState state;
    return state;
}

std::string DosPathList(std::string_view hostList) {
    std::string out;
    while (true) {
        auto end = hostList.find(':');
        auto folder = hostList.substr(0, end);
        if (folder.starts_with('/')) {
            std::string dos = HostToDos(std::string(folder));
            if (!dos.empty()) {
                if (!out.empty()) out += ';';
                out += dos;
            }
        }
        if (end == std::string_view::npos) break;
        hostList.remove_prefix(end + 1);
    }
    return out;
}

std::string DosValue(std::string_view name, std::string_view value) {
    if (name == "PATH") return DosPathList(value);
    if (value.starts_with('/') && value.find(':') == std::string_view::npos) {
        std::string dos = HostToDos(std::string(value));
        if (!dos.empty()) return dos;
    }
    return std::string(value);
}

std::string BuildBlock() {
    std::string block;
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
        std::string_view entry = *variable;
        auto equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        auto name = entry.substr(0, equals);
        block.append(name);
        block += '=';
        block += DosValue(name, entry.substr(equals + 1));
        block += '\0';
    }
    block += '\0';
    return block;
}

EnvironmentState& Built() {
    auto& state = State();
    if (!state.built) InitEnvironment();
    return state;
}

} // namespace

void InitEnvironment() {
    auto& state = State();
    state.block = BuildBlock();
    state.built = true;
}

} // namespace win16::dos

using namespace win16::dos;

char* _dos_getenv(const char* name) {
    if (name == nullptr) return nullptr;
    std::string_view wanted = name;
    auto& block = Built().block;
    size_t at = 0;
    while (at < block.size() && block[at] != '\0') {
        std::string_view entry(block.data() + at);
        if (entry.size() > wanted.size() && entry.starts_with(wanted) &&
            entry[wanted.size()] == '=')
            return block.data() + at + wanted.size() + 1;
        at += entry.size() + 1;
    }
    return nullptr;
}

LPSTR WINAPI GetDOSEnvironment(void) {
    return Built().block.data();
}
