// The looping-buffer sound layer over SDL2's audio subsystem.
#pragma once

#include "tenbrook/looping_sound.h"

// Opens the default output at 11025 Hz, 8-bit stereo with level 0 as silence; nullptr when SDL
// has no device.
LoopingSoundDevice* CreateSdlSoundDevice();

// Starts SDL's audio subsystem once (without SDL's signal handlers); false when SDL cannot.
bool InitSdlAudio();
// Stops the subsystem (its devices closed first), so that the next start picks its driver from
// the environment anew.
void QuitSdlAudio();
