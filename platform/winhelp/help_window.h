// The help window: the one top-level window of the help viewer, with its menu bar (File: Exit;
// Help: Contents, How to Use Help), a bar of the Contents and Back buttons and the topic's text
// below them. It keeps the pages shown before for Back. Escape, Exit and the system menu's Close
// close it; closing forgets the pages.
#pragma once

#include <windows.h>

#include "winhelp/help_document.h"

#include <memory>
#include <string>

namespace win16::winhelp {

// Shows topic `topic` (an index) of `document`, read from `file`, opening the window when it is
// not open; the page shown before goes onto the history. `contents` is the context number that
// Contents shows for this file. Answers false when the window cannot be made.
bool ShowHelpPage(std::shared_ptr<const HelpDocument> document, const std::string& file,
                  size_t topic, uint32_t contents);

// The file (as named by the program) and the topic shown, or an empty file and null.
struct ShownPage {
    std::string file;
    const Topic* topic = nullptr;
};
ShownPage CurrentHelpPage();

// The window, or 0 when it is not open.
HWND HelpWindow();
void CloseHelpWindow();

// The built-in help on the help viewer itself, which How to Use Help and HELP_HELPONHELP show.
std::shared_ptr<const HelpDocument> HelpOnHelp();

// Child ids, for the tests that press them.
constexpr int kContentsButton = 101;
constexpr int kBackButton = 102;
constexpr int kTopicView = 103;
constexpr int kExitCommand = 201;
constexpr int kContentsCommand = 202;
constexpr int kHowToUseCommand = 203;

} // namespace win16::winhelp
