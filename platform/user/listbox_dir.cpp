// The lines that LB_DIR and CB_DIR add, as Windows 3.1 writes them: the files that the DOS
// search finds for a pattern, its folders as "[name]" (with "[..]" below a root) and the mapped
// drives as "[-c-]", all in lower case. DDL_ bits choose what is listed: the file attributes
// that the search lets through, DDL_DIRECTORY and DDL_DRIVES; with DDL_EXCLUSIVE only what the
// bits name, else the plain files as well.
#include "user/controls.h"

#include <dos.h>

#include <cctype>
#include <string>

namespace win16::user {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether the folder that `pattern` searches is a drive's root, where DOS has no "..".
bool SearchesRoot(const std::string& pattern) {
    size_t cut = pattern.find_last_of("\\:");
    std::string folder = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
    char current[144];
    if (folder.empty() || folder.back() == ':') {
        int drive = folder.empty() ? 0 : std::toupper(static_cast<unsigned char>(folder[0])) - '@';
        if (_getdcwd(drive, current, sizeof current) == nullptr) return true;
        folder = current;
        return folder.size() == 3;
    }
    if (folder == "\\") return true;
    return folder.size() == 3 && folder[1] == ':' && folder[2] == '\\';
}

} // namespace

std::optional<std::vector<std::string>> DirectoryEntries(UINT attributes, std::string_view path) {
    std::vector<std::string> lines;
    std::string pattern(path.empty() ? std::string_view("*.*") : path);
    unsigned searched =
        attributes & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY | DDL_ARCHIVE);
    bool exclusive = (attributes & DDL_EXCLUSIVE) != 0;
    // Listing drives alone needs no search.
    bool search = !(exclusive && (attributes & ~(DDL_DRIVES | DDL_EXCLUSIVE | DDL_POSTMSGS)) == 0);
    if (search) {
        if ((attributes & DDL_DIRECTORY) && !SearchesRoot(pattern)) {
            // DOS reports ".." itself; the layer's search leaves it out, so it is added here.
            lines.push_back("[..]");
        }
        find_t found{};
        unsigned error = _dos_findfirst(pattern.c_str(), searched, &found);
        if (error != 0 && error != DOSERR_FILE_NOT_FOUND && error != DOSERR_NO_MORE_FILES)
            return std::nullopt;
        for (; error == 0; error = _dos_findnext(&found)) {
            unsigned attrib = static_cast<unsigned char>(found.attrib);
            bool folder = (attrib & _A_SUBDIR) != 0;
            if (exclusive) {
                // Only entries that carry one of the asked-for bits; DDL_READWRITE alone asks for
                // the plain files.
                unsigned special = attrib & searched;
                bool plain = (attrib & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_SUBDIR)) == 0;
                if (special == 0 && !(searched == DDL_READWRITE && plain)) continue;
            }
            std::string name = Lower(found.name);
            lines.push_back(folder ? "[" + name + "]" : name);
        }
    }
    if (attributes & DDL_DRIVES) {
        char current[144];
        for (int drive = 1; drive <= 26; ++drive)
            if (_getdcwd(drive, current, sizeof current) != nullptr)
                lines.push_back(std::string("[-") + static_cast<char>('a' + drive - 1) + "-]");
    }
    return lines;
}

} // namespace win16::user
