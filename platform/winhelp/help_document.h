// A help file as the viewer shows it and the help compiler writes it: a title and a list of
// topics, each with a context number, a title and blocks of text (paragraphs, headings, list
// items) made of runs that are plain, bold or a jump to another topic's context number. The first
// topic is the contents. The file form is ours; docs/help-files.md describes it byte by byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace win16::winhelp {

enum class RunStyle : uint8_t { Plain = 0, Bold = 1, Jump = 2 };

struct Run {
    RunStyle style = RunStyle::Plain;
    uint32_t target = 0; // the context number a jump leads to
    std::string text;
    bool operator==(const Run&) const = default;
};

enum class BlockKind : uint8_t { Paragraph = 1, Heading = 2, ListItem = 3 };

struct Block {
    BlockKind kind = BlockKind::Paragraph;
    std::vector<Run> runs;
    bool operator==(const Block&) const = default;
};

struct Topic {
    uint32_t context = 0;
    std::string title;
    std::vector<Block> blocks;
    bool operator==(const Topic&) const = default;
};

struct HelpDocument {
    std::string title;
    std::vector<Topic> topics;
    bool operator==(const HelpDocument&) const = default;

    // The topic with that context number, or null.
    const Topic* FindContext(uint32_t context) const;
};

// Everything a file can hold: each count and each text length is a 16-bit field.
constexpr size_t kMaxTextLength = 0xFFFF;
constexpr size_t kMaxItems = 0xFFFF;

// The file's bytes. Answers nothing when a text or a count does not fit its field, when two topics
// share a context number, a jump leads to no topic, or there is no topic at all: a file the
// reader would refuse is never written.
std::optional<std::vector<uint8_t>> WriteHelpFile(const HelpDocument& document);

enum class ReadError {
    None,
    NotHelpFile, // it does not begin as a help file of this system does
    Damaged,     // it does, but what follows is cut short, inconsistent or changed
};

struct ReadResult {
    std::optional<HelpDocument> document;
    ReadError error = ReadError::None;
};

// Reads a file's bytes, which come from outside: every length is checked against what is left.
ReadResult ReadHelpFile(std::span<const uint8_t> bytes);

} // namespace win16::winhelp
