// Sound output: the console's looping buffer (tenbrook/looping_sound.h) as the emulation's own
// routines use it, with failures shown through the host.
#pragma once

#include "internal/boundary.h"

#include "tenbrook/looping_sound.h"
#include "tia/audio/samples.h"

static_assert(SoundFormat{}.SamplesPerSec == OutputSampleRate);

// Releases the previous device, then makes a new device and its buffer; on failure shows one
// of the fixed messages through the host and returns false (the game runs without sound).
bool CreateSoundOutput();
// Overwrites the whole looping buffer with SampleBuffer from the write cursor. False when there
// is no buffer (silently) or the lock fails (the device is released and a message shown).
bool SubmitSoundFrame();
void PlaySoundOutput();    // looping; nothing without a buffer
void StopSoundOutput();    // nothing without a buffer
void ReleaseSoundDevice(); // File > Exit and shut-down
bool SoundDeviceExists();
