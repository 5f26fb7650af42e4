// Playing a sound file: the name is expanded at play time, so a changed environment variable
// takes effect without editing the setting.
#include "sound/playsound.h"

#include "paths/environment.h"

void PlaySoundFile(LPCSTR text) {
    LPCSTR file = ExpandEnvironment(text);
    if (file == nullptr || file[0] == '\0') return;
    sndPlaySound(file, SND_ASYNC | SND_NODEFAULT);
}
