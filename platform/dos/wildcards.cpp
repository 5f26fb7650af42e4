// DOS wildcards, matched as DOS 5 and 6 match them in a directory search.
//
// Pattern and name are both laid out as the 8-character name field and the 3-character extension
// field of a directory entry, padded with blanks. In the pattern the first dot separates the two
// fields, characters beyond a field's width are ignored, and so is anything after a second dot.
// "*" fills the rest of its field with "?" (characters after it in that field are ignored), and
// "?" matches any character or the blank padding. A pattern without a dot has an empty extension
// field, so "*" and "*." match only names without an extension, "???" only extension-less names
// of at most three characters, and "*.*" matches every name. Letters compare without regard to
// case.
#include "dos/dos_internal.h"

#include <algorithm>
#include <array>
#include <string>

namespace win16::dos {
namespace {

using Fields = std::array<char, 11>;

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

Fields Layout(std::string_view text) {
    Fields fields;
    fields.fill(' ');
    size_t at = 0;
    for (int field = 0; field < 2 && at <= text.size(); ++field) {
        size_t start = field == 0 ? 0 : 8;
        size_t width = field == 0 ? 8 : 3;
        size_t filled = 0;
        for (; at < text.size() && text[at] != '.'; ++at) {
            if (filled >= width) continue;
            if (text[at] == '*') {
                while (filled < width) fields[start + filled++] = '?';
                continue;
            }
            fields[start + filled++] = Upper(text[at]);
        }
        if (at >= text.size()) break;
        ++at; // the dot
    }
    return fields;
}

} // namespace

bool HasWildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

bool PatternAllowsExtension(std::string_view pattern, std::string_view extension) {
    Fields want = Layout(pattern);
    Fields have = Layout("X." + std::string(extension));
    for (size_t i = 8; i < want.size(); ++i)
        if (want[i] != '?' && want[i] != have[i]) return false;
    return true;
}

bool MatchesPattern(std::string_view pattern, std::string_view shortName) {
    return DosPattern(pattern).Matches(shortName);
}

DosPattern::DosPattern(std::string_view pattern) : fields_(Layout(pattern)) {
    everything_ = std::all_of(fields_.begin(), fields_.end(), [](char c) { return c == '?'; });
}

bool DosPattern::Matches(std::string_view shortName) const {
    if (everything_) return true;
    Fields have = Layout(shortName);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] != '?' && fields_[i] != have[i]) return false;
    return true;
}

} // namespace win16::dos
