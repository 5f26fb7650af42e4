// What the script runner sees of the message boxes that are open, and what it may do to them:
// press a button of the box that opened last, as a click on it would.
#pragma once

#include <string_view>

namespace win16::user {

enum class BoxAnswer {
    Pressed,      // the button is being clicked; the box closes once the click has been seen to
    NoBoxOpen,    // no box is open that is still waiting for its answer
    NoSuchButton, // the box waiting for its answer has no button of that name
};

// Presses the button named `name` (OK, CANCEL, ABORT, RETRY, IGNORE, YES or NO, in any case) of
// the message box opened last among those open and not yet answered.
BoxAnswer AnswerOpenMessageBox(std::string_view name);

// True when a message box is open, not yet answered, whose title or text holds `text` (any box
// for an empty `text`).
bool MessageBoxWaiting(std::string_view text);

} // namespace win16::user
