/*
 * Parse cuts the bytes into lines, and Classify notes for each its kind and where its name and
 * value stand in its text. Lookups and changes work on these notes, and Serialize joins texts and
 * endings again. Sections turns a name into ranges of line indexes, which the searches and
 * deletions walk; the ranges go stale once lines are added or removed. Whoever changes a line's
 * text must call Classify afterwards, or its offsets point at the wrong characters.
 */
#include "kernel/ini_document.h"

#include "kernel/ansi_case.h"

#include <algorithm>
#include <tuple>

namespace win16::kernel {
namespace {

// Blanks around names and values: the white space of the C locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The result is a view into the same characters, even when nothing is left of it; Span depends on
// that.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    return SameNameIgnoringCase(a, b);
}

// The offset and length of `part` inside `whole`, which it is a view into.
std::pair<size_t, size_t> Span(std::string_view whole, std::string_view part) {
    // Subtracting the pointers has a meaning only while both views share one buffer: a name copied
    // into a string of its own must not be passed here.
    return {static_cast<size_t>(part.data() - whole.data()), part.size()};
}

} // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument document;
    // One more than the newlines, for a last line that has none.
    document.lines_.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    bool endChosen = false;
    while (!bytes.empty()) {
        Line line;
        auto newline = bytes.find('\n');
        std::string_view text = bytes.substr(0, newline);
        if (newline != std::string_view::npos) {
            // A CR counts as part of the ending only directly before the LF. Anywhere else it
            // stays in the text and so is written back unchanged.
            bool crlf = !text.empty() && text.back() == '\r';
            if (crlf) text.remove_suffix(1);
            line.end = crlf ? "\r\n" : "\n";
            if (!endChosen) document.lineEnd_ = line.end;
            endChosen = true;
            bytes.remove_prefix(newline + 1);
        } else {
            bytes = {};
        }
        line.text = std::string(text);
        Classify(line);
        document.lines_.push_back(std::move(line));
    }
    return document;
}

std::string IniDocument::Serialize() const {
    std::string bytes;
    for (const auto& line : lines_) {
        bytes += line.text;
        bytes += line.end;
    }
    return bytes;
}

// Stores offsets and not views, because lines move when the vector grows and a short string takes
// its characters along. For "  Key = 5 " the name is at 2 with length 3 and the value at 8 with
// length 1.
void IniDocument::Classify(Line& line) {
    std::string_view text = line.text;
    std::string_view content = Trim(text);
    line.hasEquals = false;
    // A line is classified again after Set changes it, so nothing of the earlier result may
    // remain.
    line.nameBegin = line.nameLength = line.valueBegin = line.valueLength = 0;
    if (content.empty()) {
        line.kind = Kind::Blank;
    } else if (content.front() == ';') {
        line.kind = Kind::Comment;
    } else if (content.front() == '[') {
        line.kind = Kind::Section;
        std::string_view name = content.substr(1);
        // Without a "]" find answers npos, and substr then takes the rest of the line.
        name = Trim(name.substr(0, name.find(']')));
        std::tie(line.nameBegin, line.nameLength) = Span(text, name);
    } else {
        line.kind = Kind::Key;
        auto equals = content.find('=');
        line.hasEquals = equals != std::string_view::npos;
        std::string_view name = Trim(content.substr(0, equals));
        std::tie(line.nameBegin, line.nameLength) = Span(text, name);
        if (line.hasEquals) {
            std::string_view value = Trim(content.substr(equals + 1));
            std::tie(line.valueBegin, line.valueLength) = Span(text, value);
        }
    }
}

std::string_view IniDocument::Name(const Line& line) {
    return std::string_view(line.text).substr(line.nameBegin, line.nameLength);
}

// Each match is opened as running to the end of the file, and the next header, whatever its name,
// closes it. With 8 lines and the headers [a], [b], [a] at 0, 3 and 5, "a" gives {0, 3} and {5,
// 8}.
std::vector<IniDocument::Range> IniDocument::Sections(std::string_view name) const {
    std::vector<Range> ranges;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Kind::Section) continue;
        if (!ranges.empty() && ranges.back().end == lines_.size()) ranges.back().end = i;
        if (SameName(Name(lines_[i]), name)) ranges.push_back({i, lines_.size()});
    }
    return ranges;
}

std::optional<size_t> IniDocument::FindKey(std::string_view section, std::string_view key) const {
    for (const auto& range : Sections(section))
        for (size_t i = range.header + 1; i < range.end; ++i)
            if (lines_[i].kind == Kind::Key && SameName(Name(lines_[i]), key)) return i;
    return std::nullopt;
}

// The view points into the stored line, so it must be used or copied before the document changes.
// A key without "=" gives an empty value, a missing key gives nullopt.
std::optional<std::string_view> IniDocument::Value(std::string_view section,
                                                   std::string_view key) const {
    auto at = FindKey(section, key);
    if (!at) return std::nullopt;
    const Line& line = lines_[*at];
    std::string_view value = std::string_view(line.text).substr(line.valueBegin, line.valueLength);
    // The length check keeps a single quote character from being taken as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// A key that stands on several lines is listed once for each of them.
std::vector<std::string_view> IniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string_view> names;
    for (const auto& range : Sections(section))
        for (size_t i = range.header + 1; i < range.end; ++i)
            if (lines_[i].kind == Kind::Key) names.push_back(Name(lines_[i]));
    return names;
}

IniDocument::Line IniDocument::MakeLine(std::string text) const {
    Line line;
    line.text = std::move(text);
    line.end = lineEnd_;
    Classify(line);
    return line;
}

// Needed before anything is appended: after a last line without an ending, the new text would run
// on in that same line.
void IniDocument::TerminateLast() {
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = lineEnd_;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = Trim(section);
    key = Trim(key);
    if (auto at = FindKey(section, key)) {
        // The line keeps everything up to the "=" and the blanks after it: the key's spelling and
        // the file's layout stay, only the value changes.
        Line& line = lines_[*at];
        std::string text;
        if (line.hasEquals) {
            // This is the "=" that Classify found, since only blanks can stand before the trimmed
            // content. Setting "Color = red" to blue keeps the first 8 characters and gives "Color
            // = blue".
            size_t keep = line.text.find('=') + 1;
            while (keep < line.text.size() && (line.text[keep] == ' ' || line.text[keep] == '\t'))
                ++keep;
            text = line.text.substr(0, keep);
        } else {
            text = std::string(Trim(line.text)) + "=";
        }
        text += value;
        // The whole line is compared, so dropping blanks after an equal value still counts as a
        // change.
        if (text == line.text) return false;
        line.text = std::move(text);
        Classify(line);
        return true;
    }
    std::string keyLine = std::string(key) + "=" + std::string(value);
    auto ranges = Sections(section);
    if (!ranges.empty()) {
        size_t after = ranges.front().header;
        for (size_t i = ranges.front().header + 1; i < ranges.front().end; ++i)
            if (lines_[i].kind == Kind::Key) after = i;
        if (lines_[after].end.empty()) lines_[after].end = lineEnd_;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1,
                      MakeLine(std::move(keyLine)));
        return true;
    }
    // A new section goes at the end, after a blank line, unless the file already ends in one or
    // is empty: deleting a section and adding it again leaves the file as it was.
    TerminateLast();
    if (!lines_.empty() && lines_.back().kind != Kind::Blank) lines_.push_back(MakeLine(""));
    lines_.push_back(MakeLine(std::string("[").append(section).append("]")));
    lines_.push_back(MakeLine(std::move(keyLine)));
    return true;
}

// Lines are marked first and removed afterwards, because erasing during the walk would shift the
// indexes that the remaining ranges hold.
bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
    std::vector<bool> doomed(lines_.size(), false);
    bool any = false;
    for (const auto& range : Sections(section)) {
        for (size_t i = range.header + 1; i < range.end; ++i) {
            if (lines_[i].kind == Kind::Key && SameName(Name(lines_[i]), key)) {
                doomed[i] = true;
                any = true;
            }
        }
    }
    if (!any) return false;
    std::vector<Line> kept;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (!doomed[i]) kept.push_back(std::move(lines_[i]));
    lines_ = std::move(kept);
    return true;
}

bool IniDocument::DeleteSection(std::string_view section) {
    auto ranges = Sections(section);
    if (ranges.empty()) return false;
    // Goes from the last range to the first, so that each erase moves only lines behind the ranges
    // still to be removed.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it)
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(it->header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(it->end));
    return true;
}

} // namespace win16::kernel
