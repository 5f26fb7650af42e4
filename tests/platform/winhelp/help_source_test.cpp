// The help compiler's source form: the blocks and runs that a source gives, the mistakes it
// refuses with their line numbers, and the file it writes read back by the viewer's reader,
// which refuses every cut of a file and a file changed anywhere.
#include <gtest/gtest.h>

#include "winhelp/compiler/help_source.h"

#include <string>

namespace {

using namespace win16::winhelp;

// Small makers build the expected runs, and two table tests hold them or a line number against
// what ParseHelpSource gives for each row. The last test goes the whole way round: source to
// document, document to bytes through WriteHelpFile, bytes to document through ReadHelpFile.
// Documents and blocks are compared whole, so these tests rest on the equality of the document's
// types.
Run Plain(const char* text) {
    return Run{RunStyle::Plain, 0, text};
}
Run Bold(const char* text) {
    return Run{RunStyle::Bold, 0, text};
}
// The target is a topic's context number, not its place in the list: in the last test the jump to
// 6 means the second topic.
Run Jump(const char* text, uint32_t target) {
    return Run{RunStyle::Jump, target, text};
}

struct BlockCase {
    const char* name;
    const char* body; // after ".topic 1 T"
    std::vector<Block> blocks;
};

TEST(HelpSource, BlocksAndRunsComeFromTheMarks) {
    static const BlockCase cases[] = {
        {"lines join into one paragraph until a blank line",
         "one\ntwo\n\nthree",
         {{BlockKind::Paragraph, {Plain("one two")}}, {BlockKind::Paragraph, {Plain("three")}}}},
        {"a heading is one line and ends the paragraph before it",
         "text\n# Head\nmore",
         {{BlockKind::Paragraph, {Plain("text")}},
          {BlockKind::Heading, {Plain("Head")}},
          {BlockKind::Paragraph, {Plain("more")}}}},
        {"list items take their continuation lines",
         "- a\n  b\n- c",
         {{BlockKind::ListItem, {Plain("a b")}}, {BlockKind::ListItem, {Plain("c")}}}},
        {"bold runs across lines",
         "x **bold\ntext** y",
         {{BlockKind::Paragraph, {Plain("x "), Bold("bold text"), Plain(" y")}}}},
        {"a jump keeps its target",
         "see [the topic](1) now",
         {{BlockKind::Paragraph, {Plain("see "), Jump("the topic", 1), Plain(" now")}}}},
        {"a backslash takes the next character as it is",
         "\\*\\* and \\[x](1) and C:\\\\DOS",
         {{BlockKind::Paragraph, {Plain("** and [x](1) and C:\\DOS")}}}},
        {"comments and surrounding blanks are left out",
         "; note\n   spaced   \n",
         {{BlockKind::Paragraph, {Plain("spaced")}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The added line makes the body the whole content of topic 1. It also gives the jump case
        // a topic to lead to, because its target is 1.
        SourceResult result = ParseHelpSource(std::string(".topic 1 T\n") + c.body);
        // The message is read only when the assertion fails, and then errors has a first element.
        ASSERT_TRUE(result.errors.empty()) << result.errors[0].message;
        ASSERT_EQ(result.document.topics.size(), 1u);
        EXPECT_EQ(result.document.topics[0].blocks, c.blocks);
    }
}

struct ErrorCase {
    const char* name;
    const char* source;
    int line;
};

TEST(HelpSource, MistakesAreToldWithTheirLine) {
    static const ErrorCase cases[] = {
        {"no topic at all", ".title T\n", 0},
        {"text before the first topic", "hello\n.topic 1 T\n", 1},
        {"a topic without a number", ".topic 1 A\n.topic x T\n", 2},
        {"a topic without a title", ".topic 1 A\n.topic 2\n", 2},
        {"a context number twice", ".topic 1 A\n.topic 1 B\n", 2},
        {"a jump to no topic", ".topic 1 A\n\nsee [x](9)\n", 3},
        {"a bracket that begins no jump", ".topic 1 A\nan [aside] here\n", 2},
        {"bold never ended", ".topic 1 A\n**bold\n", 2},
        {"an unknown command", ".topic 1 A\n.picture x\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SourceResult result = ParseHelpSource(c.source);
        // Exactly one error: a mistake must not set off others after it. The check also guards the
        // access to errors[0] below.
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_EQ(result.errors[0].line, c.line) << result.errors[0].message;
    }
}

TEST(HelpFile, WhatIsWrittenReadsBackAndAnySpoiledCopyIsRefused) {
    // One jump leads forward to a topic defined later and the other leads back, so targets must be
    // found in both directions.
    SourceResult source =
        ParseHelpSource(".title Book\n.topic 5 First\nSee **this** and [that](6).\n"
                        "- an item\n.topic 6 Second\n# Head\nback to [first](5)\n");
    ASSERT_TRUE(source.errors.empty());
    auto bytes = WriteHelpFile(source.document);
    ASSERT_TRUE(bytes);
    ReadResult read = ReadHelpFile(*bytes);
    ASSERT_TRUE(read.document);
    EXPECT_EQ(*read.document, source.document);

    // The cut is the length that is kept, from 0 to one byte short of the whole file.
    for (size_t cut = 0; cut < bytes->size(); ++cut) {
        ReadResult part = ReadHelpFile(std::span<const uint8_t>(bytes->data(), cut));
        EXPECT_FALSE(part.document) << "a copy cut to " << cut << " bytes";
        EXPECT_NE(part.error, ReadError::None);
    }
    for (size_t at = 0; at < bytes->size(); ++at) {
        std::vector<uint8_t> changed = *bytes;
        // Flipping the lowest bit gives a different value whatever the byte was. Each round starts
        // from a fresh copy, so just one byte differs.
        changed[at] ^= 0x01;
        EXPECT_FALSE(ReadHelpFile(changed).document) << "a copy changed at byte " << at;
    }
    // The writer refuses what the reader would: a jump to no topic, two topics of one number.
    HelpDocument broken = source.document;
    // This breaks both rules at once: 5 now stands twice, and the first topic's jump to 6 has lost
    // its topic.
    broken.topics[1].context = 5;
    EXPECT_FALSE(WriteHelpFile(broken));
    // A document without topics is refused as well, just as the parser refuses such a source.
    broken.topics.clear();
    EXPECT_FALSE(WriteHelpFile(broken));
}

} // namespace
