// The help source form that the help compiler reads (docs/help-files.md): plain text lines, a
// ".title" line, ".topic NUMBER Title" lines that begin topics, "# " headings, "- " list items,
// paragraphs between blank lines, **bold** and [jump text](NUMBER) within them.
#pragma once

#include "winhelp/help_document.h"

#include <string>
#include <string_view>
#include <vector>

namespace win16::winhelp {

struct SourceError {
    int line = 0; // 1-based; 0 for the file as a whole
    std::string message;
};

struct SourceResult {
    HelpDocument document;
    std::vector<SourceError> errors; // the document is only meant to be written when empty
};

SourceResult ParseHelpSource(std::string_view text);

} // namespace win16::winhelp
