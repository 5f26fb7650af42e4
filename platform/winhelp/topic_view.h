// The help window's text area: a child window that shows one topic laid out to its width, with
// its own vertical scroll bar, jumps in green with a solid underline, and the keyboard and mouse
// of Windows' help: the arrows, PgUp/PgDn, Home and End scroll; Tab and Shift+Tab select the
// next or previous jump and Enter follows it; a click on a jump follows it. Following a jump is
// asked of the parent, which keeps the history.
#pragma once

#include <windows.h>

#include "winhelp/help_document.h"

namespace win16::winhelp {

constexpr char kTopicViewClass[] = "HelpTopicView";

// Sent to the parent: follow the jump to the context number in lParam.
constexpr UINT kFollowJump = WM_USER + 1;

void RegisterTopicViewClass();

// Shows `topic` (null: nothing) from the scroll position given; the topic must live as long as
// the view shows it.
void ShowTopicInView(HWND view, const Topic* topic, int scroll);
int TopicViewScroll(HWND view);

// The topic's jumps as the view laid them out: where each one's first word stands, in the
// view's client coordinates, for the tests and for the keyboard's selection.
struct JumpPlace {
    uint32_t target;
    RECT rect;
};
std::vector<JumpPlace> VisibleJumps(HWND view);

} // namespace win16::winhelp
