// Playing a sound file named by a text setting.
#pragma once

#include <windows.h>

// Expands the text's environment references and, when that succeeds and leaves a name, starts
// the sound and returns at once; a missing file plays nothing.
void PlaySoundFile(LPCSTR text);
