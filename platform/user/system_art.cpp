// The table of the system's icons and cursors over the embedded files.
#include "user/system_art.h"

#include "art/system_art_files.h"

#include <array>

namespace win16::user {
namespace {

struct ArtEntry {
    WORD id;
    const char* name;
    FileBytes file;
};

// The ids here overlap those of the cursor table, so an id means nothing without its kind: 32513
// is IDI_HAND in this table and IDC_IBEAM in the other.
const std::array<ArtEntry, 5> kIcons = {{
    {32512, "IDI_APPLICATION", APPLICATION_ICO_FILE},
    {32513, "IDI_HAND", HAND_ICO_FILE},
    {32514, "IDI_QUESTION", QUESTION_ICO_FILE},
    {32515, "IDI_EXCLAMATION", EXCLAMATION_ICO_FILE},
    {32516, "IDI_ASTERISK", ASTERISK_ICO_FILE},
}};

const std::array<ArtEntry, 3> kCursors = {{
    {32512, "IDC_ARROW", ARROW_CUR_FILE},
    {32513, "IDC_IBEAM", IBEAM_CUR_FILE},
    {32514, "IDC_WAIT", WAIT_CUR_FILE},
}};

// Scans in table order and returns the first match. N is deduced, so tables of different lengths
// share this code, and an id that is not listed gives nullopt.
template <size_t N> std::optional<SystemArt> Find(const std::array<ArtEntry, N>& table, WORD id) {
    for (const auto& entry : table)
        if (entry.id == id) return SystemArt{entry.name, entry.file};
    return std::nullopt;
}

} // namespace

std::optional<SystemArt> SystemIconArt(WORD id) {
    return Find(kIcons, id);
}

std::optional<SystemArt> SystemCursorArt(WORD id) {
    return Find(kCursors, id);
}

} // namespace win16::user
