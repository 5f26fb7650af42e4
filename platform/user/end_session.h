// The end of the session as the host asks for it: the top-level windows are asked whether the
// session may end and then told the answer, as Windows does at its exit.
#pragma once

namespace win16::user {

// Sends WM_QUERYENDSESSION to every top-level window until one refuses, then WM_ENDSESSION with
// the answer to each window that was asked; true when the session ends.
bool EndSessionByHost();

} // namespace win16::user
