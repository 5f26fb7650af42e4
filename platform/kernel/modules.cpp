// The program's module: its instance handle and file, and the Windows and system directories.
//
// The Windows directory is a host folder: the one named by the environment variable
// POSTLET_WINDIR, or $HOME/.postlet/windows when that is not set. It is shown to the program in
// its DOS form; the system directory is its SYSTEM subfolder. Neither has to exist.
#include <windows.h>

#include "dos/dos_namespace.h"
#include "kernel/cut_copy.h"
#include "kernel/kernel_internal.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace win16::kernel {
namespace {

// Odd, so that it never equals a library handle (HandleTable hands out even numbers), and above
// 32, so that it never reads as an error value.
constexpr HINSTANCE kProgramInstance = 0x0107;
constexpr HMODULE kProgramModule = 0x0105;

struct ModuleState {
    std::filesystem::path programFile;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

std::filesystem::path HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/";
}

std::string WindowsDirectoryDos() {
    return dos::HostToDos(WindowsDirectoryHost());
}

std::string SystemDirectoryDos() {
    std::string windows = WindowsDirectoryDos();
    if (windows.empty()) return windows;
    if (windows.back() != '\\') windows += '\\';
    return windows + "SYSTEM";
}

// Windows answers the length of the directory when it fits, and otherwise the size a buffer needs
// to hold it (terminator included); the buffer then holds as much of it as fits.
UINT AnswerDirectory(const std::string& directory, LPSTR buffer, UINT size) {
    CopyCut(buffer, size, directory);
    if (directory.empty()) return 0;
    if (directory.size() < size) return static_cast<UINT>(directory.size());
    return static_cast<UINT>(directory.size() + 1);
}

} // namespace

void InitModules(const std::filesystem::path& programFile) {
    if (programFile.empty()) {
        State().programFile.clear();
        return;
    }
    std::error_code ec;
    auto absolute = std::filesystem::absolute(programFile, ec);
    State().programFile = ec ? programFile : absolute;
}

HINSTANCE ProgramInstance() {
    return kProgramInstance;
}

HMODULE ProgramModule() {
    return kProgramModule;
}

std::filesystem::path ProgramFile() {
    return State().programFile;
}

std::filesystem::path WindowsDirectoryHost() {
    const char* configured = std::getenv("POSTLET_WINDIR");
    if (configured != nullptr && *configured != '\0') return configured;
    return HomeFolder() / ".postlet" / "windows";
}

} // namespace win16::kernel

// The DOS form of the program's file for the program's instance or module, of the library's file
// for a library handle; cut to the buffer. Any other handle answers 0 and an empty text.
int WINAPI GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size) {
    using namespace win16::kernel;
    std::filesystem::path file;
    if (instance == ProgramInstance() || instance == ProgramModule()) {
        file = ProgramFile();
    } else if (auto library = LibraryFile(instance)) {
        file = *library;
    }
    std::string dos = file.empty() ? std::string() : win16::dos::HostToDos(file);
    return CopyCut(buffer, size, dos);
}

UINT WINAPI GetWindowsDirectory(LPSTR buffer, UINT size) {
    return win16::kernel::AnswerDirectory(win16::kernel::WindowsDirectoryDos(), buffer, size);
}

UINT WINAPI GetSystemDirectory(LPSTR buffer, UINT size) {
    return win16::kernel::AnswerDirectory(win16::kernel::SystemDirectoryDos(), buffer, size);
}
