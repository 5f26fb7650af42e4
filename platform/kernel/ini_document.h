// IniDocument: an INI file held as its lines, so that a change rewrites only the lines it must and
// everything else (other sections, comments, blank lines, order, the spelling of other keys, odd
// bytes) goes back to the file byte for byte.
//
// A line is a section header when its first non-blank character is "[" (the name runs to the
// first "]", or to the end of the line when there is none), a comment when it is ";", blank when
// it holds only blanks, and a key line otherwise: the key is what stands before the first "=" and
// the value what follows it, both without surrounding blanks; a key line without "=" names a key
// whose value is empty. Names are compared without regard to letter case. Lines before the first
// section header belong to no section and are never found. Sections of the same name count as one
// section, searched in file order. Lines end in LF or CR LF; a file's own line ending (the first
// one it holds) is used for the lines a change adds, and CR LF for a file that holds none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::kernel {

class IniDocument {
  public:
    static IniDocument Parse(std::string_view bytes);
    std::string Serialize() const;

    // The value of a key as it is read: without surrounding blanks, and without the quotes when
    // it is enclosed in a matching pair of single or double quotes.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
    // The key names of a section, in file order.
    std::vector<std::string_view> KeyNames(std::string_view section) const;

    // Each change answers whether the document changed. Set changes the first line of the key,
    // or adds the key after the section's last key line, or adds the section at the end of the
    // file after a blank line. DeleteKey removes every line of the key; DeleteSection every
    // section of that name, from its header to the next header.
    bool Set(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

  private:
    enum class Kind { Blank, Comment, Section, Key };
    struct Line {
        std::string text; // without its line ending
        std::string end;  // "\r\n", "\n", or "" for a last line without one
        Kind kind = Kind::Blank;
        size_t nameBegin = 0, nameLength = 0;   // the section name or the key
        size_t valueBegin = 0, valueLength = 0; // the value of a key line
        bool hasEquals = false;
    };
    struct Range {
        size_t header, end; // the header line, and one past the section's last line
    };

    static void Classify(Line& line);
    static std::string_view Name(const Line& line);
    std::vector<Range> Sections(std::string_view name) const;
    std::optional<size_t> FindKey(std::string_view section, std::string_view key) const;
    Line MakeLine(std::string text) const;
    void TerminateLast();

    std::vector<Line> lines_;
    std::string lineEnd_ = "\r\n";
};

} // namespace win16::kernel
