// The one sound that MMSYSTEM plays at a time. Starting a sound cuts off the one that still
// plays (the backend does that); the time it will have ended is kept here, for SND_NOSTOP.
#pragma once

#include "backend/backend.h"

namespace win16::mmsystem {

// Hands the sound to the backend; false when the host cannot play it.
bool StartSound(const backend::Sound& sound);
// Cuts off the sound that plays, if any.
void StopSound();
// Whether a sound that was started has not yet played to its end.
bool SoundPlaying();

} // namespace win16::mmsystem
