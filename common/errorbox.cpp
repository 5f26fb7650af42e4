#include "common/errorbox.h"

#include "common/settings.h"

// A message box without owner: an error may come before the main window exists, and must not
// vanish with it.
void ErrorBox(LPCSTR text) {
    MessageBox(0, text, "Postlet", MB_OK | MB_ICONEXCLAMATION);
}

void NetErrorBox(LPCSTR text) {
    if (Settings.NetErrors) ErrorBox(text);
}
