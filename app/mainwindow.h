// The main window: its procedure, the geometry it records, its titles and the hiding of its icon.
#pragma once

#include <windows.h>

#include "common/program.h"
#include "dialogs/helpfilter.h"

extern WINDOWPLACEMENT Placement; // what PlaceWindow hands to SetWindowPlacement
extern int16_t Placing;           // above 0 while the program places the window itself
extern WORD Minimized;            // the window was last minimized (set from the show command)
extern WORD Maximized;            // the window was last maximized
extern WORD IconHovered;          // a hidden icon shows because the pointer rests on its place
extern WORD SavePositionsOnExit;  // creation completed: the geometry is saved at the end
// The About and Setup dialog procedures as the dialogs call them.
extern DLGPROCFN AboutThunk;
extern DLGPROCFN SetupThunk;

LRESULT CALLBACK WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The header view shows while headers are wanted and mail is shown and present.
BOOL HeaderViewActive();

// Places the window at Position with the size of the current view and the show command.
void PlaceWindow(int showCommand);
void HideWindowIcon();
void ShowWindowIcon();
// The title alone, or "Postlet - " and the title; both repaint the window at once.
void SetShortTitle();
void SetLongTitle();
// The window's title: the caption with "%n" replaced by the message total, else the mail file's
// name for the disk source, else the source's name. Valid until the next call.
LPCSTR TitleText();
// The text after the last backslash or colon, or the whole text.
LPCSTR FileNamePart(LPCSTR path);
