// The topic's layout (topic_layout.h). A block is broken into words, each word keeping the run
// it came from; a word that does not fit the rest of the line starts the next one, and a word
// wider than a whole line stands alone on it, cut off by the window's edge as Windows' help cuts
// it. The space after a word belongs to the word, so a jump's underline runs across its spaces.
#include "winhelp/topic_layout.h"

#include <algorithm>

namespace win16::winhelp {
namespace {

// The bullet of a list item: the ANSI code page's bullet character.
constexpr char kBullet[] = "\x95";

FaceKind FaceOf(const Run& run, BlockKind block) {
    if (run.style == RunStyle::Jump) return FaceKind::Jump;
    if (run.style == RunStyle::Bold || block == BlockKind::Heading) return FaceKind::Bold;
    return FaceKind::Text;
}

struct Word {
    std::string text;
    FaceKind face;
    int jump;
    bool breakAfter; // a space follows: the line may break here
};

std::vector<Word> WordsOf(const Block& block, TopicLayout& layout) {
    std::vector<Word> words;
    for (const Run& run : block.runs) {
        int jump = -1;
        if (run.style == RunStyle::Jump) {
            jump = static_cast<int>(layout.jumps.size());
            layout.jumps.push_back(Hotspot{run.target, {}});
        }
        FaceKind face = FaceOf(run, block.kind);
        std::string_view text = run.text;
        while (!text.empty()) {
            size_t space = text.find(' ');
            size_t end = space == std::string_view::npos ? text.size() : space + 1;
            // Spaces that follow the first belong to it too.
            while (end < text.size() && text[end] == ' ') ++end;
            words.push_back(Word{std::string(text.substr(0, end)), face, jump,
                                 space != std::string_view::npos});
            text.remove_prefix(end);
        }
    }
    return words;
}

} // namespace

TopicLayout LayOutTopic(const Topic& topic, int width, const MeasureFunction& measure,
                        const FaceMetrics (&faces)[kFaceCount]) {
    TopicLayout layout;
    int right = std::max(width - kMargin, kMargin + 1);
    int y = kMargin;
    auto height = [&](FaceKind face) { return faces[static_cast<int>(face)].lineHeight; };

    auto place = [&](const std::string& text, FaceKind face, int x, int jump) {
        Piece piece{x, y, measure(face, text), height(face), face, text, jump};
        if (jump >= 0)
            layout.jumps[static_cast<size_t>(jump)].pieces.push_back(layout.pieces.size());
        layout.pieces.push_back(std::move(piece));
        return layout.pieces.back().width;
    };

    // The title, then the blocks, each as lines of words from `left`.
    auto flow = [&](std::vector<Word> words, int left) {
        int x = left, lineHeight = 0;
        size_t lineStart = layout.pieces.size();
        // Joins words that cannot be broken apart (a word in two runs) into one unit of placing.
        for (size_t i = 0; i < words.size();) {
            size_t j = i;
            int unit = 0;
            do {
                unit += measure(words[j].face, words[j].text);
            } while (!words[j++].breakAfter && j < words.size());
            // The trailing space may hang past the margin.
            std::string_view last = words[j - 1].text;
            int trailing = 0;
            if (!last.empty() && last.back() == ' ') {
                size_t firstSpace = last.find_last_not_of(' ') + 1;
                trailing = measure(words[j - 1].face, last.substr(firstSpace));
            }
            if (x > left && x + unit - trailing > right) {
                for (size_t p = lineStart; p < layout.pieces.size(); ++p)
                    layout.pieces[p].height = lineHeight;
                y += lineHeight;
                x = left;
                lineHeight = 0;
                lineStart = layout.pieces.size();
            }
            for (; i < j; ++i) {
                lineHeight = std::max(lineHeight, height(words[i].face));
                x += place(words[i].text, words[i].face, x, words[i].jump);
            }
        }
        for (size_t p = lineStart; p < layout.pieces.size(); ++p)
            layout.pieces[p].height = lineHeight;
        y += lineHeight;
    };

    if (!topic.title.empty()) {
        Block title{BlockKind::Heading, {Run{RunStyle::Plain, 0, topic.title}}};
        std::vector<Word> words = WordsOf(title, layout);
        for (Word& word : words) word.face = FaceKind::Title;
        flow(std::move(words), kMargin);
        y += height(FaceKind::Text) / 2;
    }
    BlockKind previous = BlockKind::Paragraph;
    bool first = true;
    for (const Block& block : topic.blocks) {
        int gap = height(FaceKind::Text) / 2;
        if (block.kind == BlockKind::Heading && !first) gap = height(FaceKind::Text);
        // The items of one list stand close together.
        if (block.kind == BlockKind::ListItem && previous == BlockKind::ListItem) gap = 2;
        if (!first) y += gap;
        int left = kMargin;
        if (block.kind == BlockKind::ListItem) {
            int indent = measure(FaceKind::Text, "MM");
            place(kBullet, FaceKind::Text, kMargin + indent / 3, -1);
            layout.pieces.back().height = height(FaceKind::Text);
            left = kMargin + indent;
        }
        flow(WordsOf(block, layout), left);
        previous = block.kind;
        first = false;
    }
    layout.height = y + kMargin;
    return layout;
}

} // namespace win16::winhelp
