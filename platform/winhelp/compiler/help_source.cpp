// Parses the help source form line by line. A paragraph or a list item gathers the lines that
// follow it until a blank line, a heading, another item or a topic; the inline marks are read
// when the block ends, so that bold text and jumps may run across lines.
#include "help_source.h"

#include <charconv>
#include <set>

namespace win16::winhelp {
namespace {

// Turns the source text into a document and a list of errors in one pass over the lines. Parse
// hands each line to Line, which begins topics, reports misuse, or gathers text in pending_.
// EndBlock passes the gathered text through Inline and adds the runs to the last topic, so a block
// has to be ended before a new topic is pushed. Contexts and jumps are collected on the way and
// compared at the end. Errors do not stop the pass, so one run can report several.
class Parser {
  public:
    SourceResult Parse(std::string_view text);

  private:
    void Line(std::string_view line);
    void StartBlock(BlockKind kind, std::string_view text);
    void EndBlock();
    std::vector<Run> Inline(std::string_view text, int line);
    void Error(int line, std::string message) {
        result_.errors.push_back({line, std::move(message)});
    }
    Topic* CurrentTopic() {
        return result_.document.topics.empty() ? nullptr : &result_.document.topics.back();
    }

    SourceResult result_;
    int line_ = 0;
    bool inBlock_ = false;
    BlockKind kind_ = BlockKind::Paragraph;
    std::string pending_;
    // The line the block began on. Errors found by Inline carry it, even when the fault is in a
    // later line of the block.
    int pendingLine_ = 0;
    std::set<uint32_t> contexts_;
    std::vector<std::pair<int, uint32_t>> jumps_; // line, target
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Takes decimal digits only, and all of the text: "12" passes, while "", "-1", "12a" and
// "4294967296" (one past 32 bits) fail.
bool ParseNumber(std::string_view s, uint32_t& value) {
    if (s.empty()) return false;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc() && end == s.data() + s.size();
}

// Joins text to the run before it when the style is the same, so an empty pair of marks leaves no
// seam: "a****b" becomes the single plain run "ab". Jumps stay apart, since each is a link of its
// own.
void Append(std::vector<Run>& runs, RunStyle style, uint32_t target, std::string text) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().style == style && runs.back().target == target &&
        style != RunStyle::Jump) {
        runs.back().text += text;
        return;
    }
    runs.push_back(Run{style, target, std::move(text)});
}

SourceResult Parser::Parse(std::string_view text) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is taken whole. "a\n" counts as one line, because nothing
        // is left after its newline.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line_;
        Line(line);
    }
    // The text may end without a blank line, so the last block is still open here.
    EndBlock();
    if (result_.document.topics.empty()) Error(0, "the file has no topic");
    // Checked only after the whole text is read, because a jump may lead to a topic further down.
    for (auto [line, target] : jumps_)
        if (!contexts_.contains(target))
            Error(line,
                  "a jump leads to context " + std::to_string(target) + ", which no topic has");
    // This empties the result, and the counters and contexts are not reset, so a parser serves one
    // text.
    return std::move(result_);
}

void Parser::Line(std::string_view raw) {
    std::string_view line = Trim(raw);
    if (line.empty()) {
        EndBlock();
        return;
    }
    // Looks at the untrimmed line, so an indented ";" is ordinary text. The line is not empty
    // here, which makes front() valid. A comment does not end a block: a paragraph goes on after
    // it.
    if (raw.front() == ';') return; // a comment
    if (line.starts_with(".title ")) {
        EndBlock();
        result_.document.title = std::string(Trim(line.substr(7)));
        if (result_.document.title.size() > kMaxTextLength) Error(line_, "the title is too long");
        return;
    }
    if (line.starts_with(".topic ")) {
        // Must come before the push below, or the open block would land in the new topic.
        EndBlock();
        std::string_view rest = Trim(line.substr(7));
        size_t space = rest.find(' ');
        uint32_t context = 0;
        // For ".topic 5 Intro" the rest is "5 Intro", the number "5" and the title "Intro".
        // Without a valid number no topic is begun.
        if (!ParseNumber(rest.substr(0, space), context)) {
            Error(line_, "a topic needs a context number");
            return;
        }
        std::string title(space == std::string_view::npos ? "" : Trim(rest.substr(space)));
        if (title.empty()) Error(line_, "a topic needs a title");
        if (title.size() > kMaxTextLength) Error(line_, "the topic's title is too long");
        if (!contexts_.insert(context).second)
            Error(line_, "context " + std::to_string(context) + " is given twice");
        // Pushed even when the title or context was reported, so that the text below has a topic
        // and its own errors are found too.
        result_.document.topics.push_back(Topic{context, std::move(title), {}});
        return;
    }
    // Holds in the middle of a paragraph as well. A text line that should begin with a period is
    // written "\.", which Inline turns back into the period.
    if (line.front() == '.') {
        Error(line_, "unknown command " + std::string(line.substr(0, line.find(' '))));
        return;
    }
    if (CurrentTopic() == nullptr) {
        Error(line_, "text before the first topic");
        return;
    }
    if (line.starts_with("# ")) {
        EndBlock();
        StartBlock(BlockKind::Heading, line.substr(2));
        EndBlock(); // a heading is one line
        return;
    }
    if (line.starts_with("- ")) {
        EndBlock();
        StartBlock(BlockKind::ListItem, line.substr(2));
        return;
    }
    if (!inBlock_) {
        StartBlock(BlockKind::Paragraph, line);
        return;
    }
    // A further line of the open paragraph or list item. The line is trimmed, so exactly one space
    // joins it to the text before.
    pending_ += ' ';
    pending_ += line;
}

void Parser::StartBlock(BlockKind kind, std::string_view text) {
    inBlock_ = true;
    kind_ = kind;
    pending_ = std::string(Trim(text));
    pendingLine_ = line_;
}

void Parser::EndBlock() {
    if (!inBlock_) return;
    inBlock_ = false;
    Topic* topic = CurrentTopic();
    std::vector<Run> runs = Inline(pending_, pendingLine_);
    // Marks alone, such as "****", give no runs, and such a block is dropped. Inline has run by
    // then, so its errors are reported all the same.
    if (topic == nullptr || runs.empty()) return;
    if (topic->blocks.size() >= kMaxItems) {
        Error(pendingLine_, "the topic has too many blocks");
        return;
    }
    topic->blocks.push_back(Block{kind_, std::move(runs)});
}

// The inline marks: "\" takes the next character as it is, "**" turns bold on and off, and
// "[text](NUMBER)" is a jump (its text is never bold).
std::vector<Run> Parser::Inline(std::string_view text, int line) {
    std::vector<Run> runs;
    std::string current;
    bool bold = false;
    // Ends the run gathered so far in the style now in force, so it has to be called before bold
    // changes or a jump is added.
    auto flush = [&] {
        Append(runs, bold ? RunStyle::Bold : RunStyle::Plain, 0, std::move(current));
        current.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A backslash at the very end of the text has nothing to escape and stays as a character.
        if (c == '\\' && i + 1 < text.size()) {
            current += text[++i];
            continue;
        }
        if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            flush();
            bold = !bold;
            ++i;
            continue;
        }
        if (c == '[') {
            // In "[See](12)" close is 4 and end is 8, which gives the number "12" and the label
            // "See". The label is taken as written: marks and backslashes inside it are not read.
            size_t close = text.find("](", i);
            size_t end = close == std::string_view::npos ? close : text.find(')', close);
            uint32_t target = 0;
            if (end == std::string_view::npos ||
                !ParseNumber(text.substr(close + 2, end - close - 2), target)) {
                Error(line, "a \"[\" that begins no jump (write \\[ for the character)");
                current += c;
                continue;
            }
            flush();
            std::string label(text.substr(i + 1, close - i - 1));
            if (label.empty()) Error(line, "a jump without text");
            jumps_.emplace_back(line, target);
            runs.push_back(Run{RunStyle::Jump, target, std::move(label)});
            // Continues after the ")". Bold is left as it was, so text after a jump inside bold is
            // bold again.
            i = end;
            continue;
        }
        current += c;
    }
    if (bold) Error(line, "bold text that is never ended with \"**\"");
    flush();
    // Measured on the finished runs, since Append may have joined several pieces into one.
    for (const Run& run : runs)
        if (run.text.size() > kMaxTextLength) Error(line, "a block's text is too long");
    if (runs.size() > kMaxItems) Error(line, "a block has too many parts");
    return runs;
}

} // namespace

SourceResult ParseHelpSource(std::string_view text) {
    return Parser().Parse(text);
}

} // namespace win16::winhelp
