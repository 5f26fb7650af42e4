// The PollWait dialog: a small caption-only pop-up that says a request waits for the mail poll.
// It is created modeless and shows itself, so its template carries WS_VISIBLE; it has no system
// menu, as nothing in it can be chosen.
#include "resources/templates.h"

static const DLGITEMTEMPLATE16 PollWaitItems[] = {
    {"STATIC", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 6, 125, 10, 101,
     "Waiting to complete mail poll..."},
};

const DLGTEMPLATE16 PollWaitTemplate = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    0,
    0,
    125,
    22,
    "Postlet",
    10,
    "Helv",
    PollWaitItems,
    sizeof PollWaitItems / sizeof PollWaitItems[0],
};
