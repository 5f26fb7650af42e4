// Where a topic's words stand in the help window's text area: the title at the top in the large
// bold face, headings in bold with room above them, paragraphs and list items wrapped at words
// to the width given, list items behind a bullet, and every word of a jump marked with the
// topic it leads to, so that painting and clicking read the same layout.
#pragma once

#include "winhelp/help_document.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win16::winhelp {

enum class FaceKind { Text, Bold, Jump, Title };
constexpr int kFaceCount = 4;

struct FaceMetrics {
    int lineHeight = 0; // height plus external leading
};

struct Piece {
    int x = 0, y = 0; // the top left of its line, in the text's own coordinates
    int width = 0;
    int height = 0;
    FaceKind face = FaceKind::Text;
    std::string text;
    int jump = -1; // the index of the jump it belongs to, or -1
};

struct Hotspot {
    uint32_t target = 0;
    std::vector<size_t> pieces; // the pieces that show it, in reading order
};

struct TopicLayout {
    std::vector<Piece> pieces;
    std::vector<Hotspot> jumps;
    int height = 0; // the whole text's, with its bottom margin
};

// The width of a text in a face.
using MeasureFunction = std::function<int(FaceKind, std::string_view)>;

constexpr int kMargin = 8;

TopicLayout LayOutTopic(const Topic& topic, int width, const MeasureFunction& measure,
                        const FaceMetrics (&faces)[kFaceCount]);

} // namespace win16::winhelp
