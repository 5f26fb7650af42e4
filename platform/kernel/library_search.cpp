/*
 * Turns a library name into the path of a regular file on the host. FindLibraryFile sends names
 * with a path through the DOS namespace and tries bare names in the folders that SearchFolders
 * lists, matching them with FindInFolder. The list is built anew for each bare name, so a changed
 * environment counts from the next search on. A folder that is missing or cannot be read simply
 * yields no match.
 */
#include "kernel/library_search.h"

#include "dos/dos_namespace.h"
#include "kernel/ansi_case.h"
#include "kernel/kernel_internal.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace win16::kernel {
namespace {

bool IsRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The entry of a folder whose name equals `name` without regard to case. The exact spelling is
// taken when it exists; among several other spellings the first in sorted order, so that the
// choice does not depend on the order the folder lists them in.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  std::string_view name, bool wantFolder) {
    std::error_code ec;
    auto exact = folder / std::string(name);
    // An exact hit saves reading the whole folder.
    if (wantFolder ? std::filesystem::is_directory(exact, ec) : IsRegularFile(exact)) return exact;
    std::vector<std::filesystem::path> matches;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto& entry = it->path();
        if (!SameNameIgnoringCase(entry.filename().string(), name)) continue;
        std::error_code kind;
        bool fits = wantFolder ? std::filesystem::is_directory(entry, kind) : IsRegularFile(entry);
        if (fits) matches.push_back(entry);
    }
    if (matches.empty()) return std::nullopt;
    // Capitals sort before small letters, so of "Link.dll" and "link.DLL" the first is taken for
    // "LINK.DLL".
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

std::vector<std::filesystem::path> SearchFolders() {
    std::vector<std::filesystem::path> folders;
    auto program = ProgramFile();
    if (!program.empty()) folders.push_back(program.parent_path());
    if (const char* path = std::getenv("POSTLET_PATH"); path != nullptr) {
        std::string_view list = path;
        while (!list.empty()) {
            auto colon = list.find(':');
            auto folder = list.substr(0, colon);
            // An empty folder joined with a name is a relative path, which would search the
            // current directory. "/a::/b" therefore gives just /a and /b.
            if (!folder.empty()) folders.emplace_back(std::string(folder));
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    auto windows = WindowsDirectoryHost();
    folders.push_back(windows);
    // The subfolder may be spelled in any letter case. When there is none, the path added does not
    // exist and finds nothing.
    folders.push_back(FindInFolder(windows, "SYSTEM", true).value_or(windows / "SYSTEM"));
    return folders;
}

} // namespace

std::optional<std::filesystem::path> FindLibraryFile(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.find_first_of("\\/:") != std::string_view::npos) {
        auto host = dos::DosToHost(name, dos::Lookup::Existing);
        if (!host || !IsRegularFile(*host)) return std::nullopt;
        return host;
    }
    // The name is used as given, with no extension added. A folder that bears the library's name
    // does not end the search.
    for (const auto& folder : SearchFolders())
        if (auto found = FindInFolder(folder, name, false)) return found;
    return std::nullopt;
}

} // namespace win16::kernel
