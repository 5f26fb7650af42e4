// WinExec: the first word of the command line is a DOS program name, the rest its arguments.
//
// A name without an extension means the ".EXE" program (a host program is seen under that name
// too, see the DOS name rules). A name with a drive or a folder is looked for only there; a bare
// name in the current directory, the Windows directory, the system directory, the program's own
// directory and the folders of PATH, as Windows looks. The program found runs as a host process
// (host_tasks.h) with the arguments split as a DOS command line is and every DOS path among them
// in its host form; no shell ever reads the command line. The show command is the started
// program's own business on this host: it opens its windows as it does.
#include <windows.h>

#include "dos/dos_namespace.h"
#include "kernel/command_line.h"
#include "kernel/host_tasks.h"
#include "kernel/kernel_internal.h"

#include <win16/dllservice.h>

#include <dos.h>

#include <optional>
#include <system_error>
#include <variant>

namespace win16::kernel {
namespace {

namespace fs = std::filesystem;

constexpr HINSTANCE kFileNotFound = 2;
constexpr HINSTANCE kPathNotFound = 3;

bool IsFile(const fs::path& host) {
    std::error_code ec;
    return fs::is_regular_file(host, ec);
}

std::optional<fs::path> InFolder(std::string folder, const std::string& name) {
    if (folder.empty()) return std::nullopt;
    if (folder.back() != '\\' && folder.back() != ':') folder += '\\';
    auto host = dos::DosToHost(folder + name, dos::Lookup::Existing);
    if (host && IsFile(*host)) return host;
    return std::nullopt;
}

std::string FolderOf(const std::string& dosPath) {
    auto cut = dosPath.find_last_of("\\:");
    if (cut == std::string::npos) return ".";
    return dosPath.substr(0, dosPath[cut] == ':' ? cut + 1 : cut);
}

// The host file of a DOS program name, or WinExec's error value.
std::variant<fs::path, HINSTANCE> FindProgramFile(std::string name) {
    auto lastName = name.substr(
        name.find_last_of("\\:") == std::string::npos ? 0 : name.find_last_of("\\:") + 1);
    if (lastName.empty()) return kFileNotFound;
    if (lastName.find('.') == std::string::npos) name += ".EXE";

    if (name.find_first_of("\\:") != std::string::npos) {
        auto host = dos::DosToHost(name, dos::Lookup::Existing);
        if (host && IsFile(*host)) return *host;
        std::error_code ec;
        auto folder = dos::DosToHost(FolderOf(name), dos::Lookup::Existing);
        return folder && fs::is_directory(*folder, ec) ? kFileNotFound : kPathNotFound;
    }

    if (auto host = InFolder(".", name)) return *host;
    char folder[256];
    if (GetWindowsDirectory(folder, sizeof folder) != 0)
        if (auto host = InFolder(folder, name)) return *host;
    if (GetSystemDirectory(folder, sizeof folder) != 0)
        if (auto host = InFolder(folder, name)) return *host;
    std::string own = dos::HostToDos(ProgramFile());
    if (!own.empty())
        if (auto host = InFolder(FolderOf(own), name)) return *host;
    if (const char* path = _dos_getenv("PATH")) {
        std::string_view list = path;
        while (!list.empty()) {
            auto end = list.find(';');
            std::string entry(list.substr(0, end));
            list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
            if (auto host = InFolder(entry, name)) return *host;
        }
    }
    return kFileNotFound;
}

HINSTANCE Execute(LPCSTR commandLine) {
    if (commandLine == nullptr) return kFileNotFound;
    std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) return kFileNotFound;
    auto found = FindProgramFile(words.front());
    if (auto* error = std::get_if<HINSTANCE>(&found)) return *error;
    std::vector<std::string> arguments;
    for (size_t i = 1; i < words.size(); ++i) arguments.push_back(HostArgument(words[i]));
    return StartHostTask(std::get<fs::path>(found), arguments);
}

} // namespace
} // namespace win16::kernel

UINT WINAPI WinExec(LPCSTR commandLine, UINT showCommand) {
    (void)showCommand;
    HINSTANCE result = win16::kernel::Execute(commandLine);
    win16::service::Journal("exec", {{"command", commandLine != nullptr ? commandLine : ""},
                                     {"result", static_cast<long long>(result)}});
    return result;
}
