// What USER's icon objects offer the rest of the layer: the name an icon was loaded by (the USER
// core journals it when a class icon changes), drawing an icon straight onto a surface (desktop
// icons), and making an icon object from an image read elsewhere (SHELL's ExtractIcon).
#pragma once

#include <windows.h>

#include "gdi/surface.h"
#include "user/dib.h"

#include <memory>
#include <string>

namespace win16::user {

// Every icon and cursor is this size on the display, as SM_CXICON and SM_CYICON say.
constexpr int kIconSize = 32;

// The name the icon was loaded by: the resource name as the program gave it ("MAIL_ICON"; "#12"
// for an integer id), the file name as given to ExtractIcon ("NEWMAIL.ICO"), or "IDI_HAND" and
// the like for the system's icons. Empty for a handle that is no icon.
std::string IconName(HICON icon);

// Draws the icon with its top-left corner at (x, y) of the surface, as DrawIcon does on a DC:
// the AND mask first, then the colours XORed in. Parts outside the surface are left out. False
// for a handle that is no icon.
bool DrawIconOn(gdi::Surface& surface, int x, int y, HICON icon);

// The icon as the host shows a program's picture (a taskbar's, a window switcher's): its colours
// with alpha in the top byte, 0xFF where the icon is opaque and 0 where it lets the background
// through. Made once an icon; null for a handle that is no icon.
std::shared_ptr<const gdi::Surface> IconPicture(HICON icon);

// The bits a pixel of the icon images that suit the display: 4 (16 colours) or 8 (256).
int PreferredIconBits();

// A new icon object made from an image (scaled to kIconSize when it has another size), carrying
// `name`; DestroyIcon frees it. 0 when no handle is left.
HICON CreateIconObject(const IconImage& image, std::string name);

} // namespace win16::user
