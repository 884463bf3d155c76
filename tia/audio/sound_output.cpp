#include "tia/audio/sound_output.h"

// Placeholder until the sound output lands.
void SetSoundDeviceFactory(SoundDeviceFactory) {}
bool CreateSoundOutput() { return false; }
bool SubmitSoundFrame() { return false; }
void PlaySoundOutput() {}
void StopSoundOutput() {}
void ReleaseSoundDevice() {}
bool SoundDeviceExists() { return false; }
