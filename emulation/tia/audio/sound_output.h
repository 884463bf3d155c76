// Sound output: one 540-byte looping buffer of 8-bit stereo at 11025 Hz, overwritten every
// frame from its write cursor. Built on a small looping-buffer layer (LoopingSoundDevice),
// implemented over SDL2 in platform/ and by fakes in tests.
#pragma once

#include <cstdint>

#include "emulation/tia/audio/samples.h"

struct SoundFormat {
    uint16_t FormatTag = 1; // PCM
    uint16_t Channels = 2;
    uint32_t SamplesPerSec = OutputSampleRate;
    uint32_t AvgBytesPerSec = 2 * OutputSampleRate;
    uint16_t BlockAlign = 2;
    uint16_t BitsPerSample = 8;
};

class LoopingSoundBuffer {
public:
    virtual ~LoopingSoundBuffer() = default;
    virtual void PlayLooping() = 0;
    virtual void Stop() = 0;
    // Locks `bytes` bytes from the current write cursor, in at most two pieces.
    virtual bool Lock(uint32_t bytes, uint8_t** piece1, uint32_t* length1, uint8_t** piece2,
                      uint32_t* length2) = 0;
    virtual void Unlock(uint8_t* piece1, uint32_t length1, uint8_t* piece2, uint32_t length2) = 0;
};

class LoopingSoundDevice {
public:
    virtual ~LoopingSoundDevice() = default; // releasing the device releases its buffers
    virtual bool SetCooperativeLevel() = 0;
    // nullptr on failure; the buffer belongs to the device.
    virtual LoopingSoundBuffer* CreateBuffer(const SoundFormat& format, uint32_t bytes) = 0;
};

// Creates a device on the default output, or returns nullptr.
using SoundDeviceFactory = LoopingSoundDevice* (*)();
void SetSoundDeviceFactory(SoundDeviceFactory factory); // nullptr: no sound device at all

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
