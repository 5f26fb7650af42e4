// The screen following the host display's size (screen_change.cpp).
#pragma once

namespace win16::user {

// The host display is now `width` × `height`: unless POSTLET_SCREEN fixes the screen's size, the
// screen takes the new one, the desktop covers it, maximized windows fill it again and the icons
// along its bottom edge stay there; the journal's `screen` line tells the new size.
void FollowDisplaySize(int width, int height);

} // namespace win16::user
