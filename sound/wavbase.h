// The WAVBase: associations between a text found in a sender line and a sound file.
#pragma once

#include <windows.h>

struct WAVBaseEntry {
    char match[60];      // never contains "#"
    char soundFile[127];
};

// Index of the first entry, in table order, whose match text occurs in `text` (letters A to Z
// compared as small letters), or -1.
int MatchSound(LPCSTR text);
