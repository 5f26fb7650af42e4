// The active dialog's controls for the script's "dump": what a test of a dialog reads back (each
// control's id, class, text, enabled and visible state, the focus, an edit's selection, a
// button's check, a list's or combo box's selection and lines, a scroll bar's range and
// position) without a dump of the program's own. A password edit's text is left out.
#pragma once

#include <string>

namespace win16::harness {

// `"dialog":{...}` for the active window when it is a dialog, or an empty string.
std::string DialogDumpMember();

} // namespace win16::harness
