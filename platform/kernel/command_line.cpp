// DOS command-line splitting and the host form of DOS path arguments (see command_line.h).
#include "kernel/command_line.h"

#include "dos/dos_namespace.h"

namespace win16::kernel {

// Splits a command line into words in one forward pass, and separately maps a DOS path argument to
// its host path. The two functions share no state. Quotes may open or close in mid-word, and one
// left open runs to the end of the line.
std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (true) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        // Trailing blanks add no empty word, but a bare pair of quotes does give one.
        if (at >= line.size()) break;
        std::string word;
        bool quoted = false;
        while (at < line.size() && (quoted || (line[at] != ' ' && line[at] != '\t'))) {
            if (line[at] == '\\') {
                size_t backslashes = 0;
                while (at < line.size() && line[at] == '\\') ++backslashes, ++at;
                if (at < line.size() && line[at] == '"') {
                    word.append(backslashes / 2, '\\');
                    // An even run leaves the quote for the next pass, which toggles quoting; three
                    // backslashes and a quote give one backslash and a literal quote.
                    if (backslashes % 2 == 1) {
                        word += '"';
                        ++at;
                    }
                } else {
                    word.append(backslashes, '\\');
                }
                continue;
            }
            if (line[at] == '"') {
                quoted = !quoted;
                ++at;
                continue;
            }
            word += line[at++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string HostArgument(const std::string& argument) {
    // The size test guards the indexing; "C:MAIL" fails and stays as written.
    bool drivePath =
        argument.size() >= 3 && argument[1] == ':' && argument[2] == '\\' &&
        ((argument[0] >= 'A' && argument[0] <= 'Z') || (argument[0] >= 'a' && argument[0] <= 'z'));
    if (!drivePath) return argument;
    if (auto host = dos::DosToHost(argument, dos::Lookup::Creatable)) return host->string();
    // A pattern or a name that cannot be made: the folder's host path and the last name as given.
    auto cut = argument.find_last_of('\\');
    // The root keeps its backslash: "C:\*.TXT" looks up "C:\", "C:\MAIL\*.TXT" looks up "C:\MAIL".
    std::string folder = argument.substr(0, cut == 2 ? 3 : cut);
    if (auto host = dos::DosToHost(folder, dos::Lookup::Existing))
        return (*host / argument.substr(cut + 1)).string();
    return argument;
}

} // namespace win16::kernel
