// The console's sound output: one 540-byte looping buffer of 8-bit stereo at 11025 Hz,
// overwritten every frame from its write cursor, over a small looping-buffer layer
// (LoopingSoundDevice) that a front end supplies (SDL2 in platform/, fakes in tests). Nothing
// here shows a message: a failure is returned as the fixed text the user is to see.
#pragma once

#include <cstdint>
#include <span>

#include "tenbrook/timing.h"

struct SoundFormat {
    uint16_t FormatTag = 1; // PCM
    uint16_t Channels = 2;
    uint32_t SamplesPerSec = Timing::SampleRate;
    uint32_t AvgBytesPerSec = 2 * Timing::SampleRate;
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

namespace LoopingSound {

// Shown when there is no sound device; the stream output of a front end says the same.
inline constexpr char NoDeviceMessage[] = "Unable to create DirectSound objectQ";

// Releases the previous device, then makes a new device and its buffer. nullptr when the output
// is ready, else the message of the step that failed (NoDeviceMessage,
// "Unable to set Cooperative Level!", "Unable to create Sound Buffer!"); the game then runs
// without sound.
const char* Create();
// Overwrites the whole looping buffer from the write cursor with one frame's 270 sample frames
// (540 bytes; a shorter frame is padded with silence). nullptr when written or when there is no
// buffer; "Unable to update sound!" when the lock fails (the device is then released).
const char* Submit(std::span<const uint8_t> samples);
void Play();    // looping; nothing without a buffer
void Stop();    // nothing without a buffer
void Release(); // File > Exit and shut-down
bool Exists();

} // namespace LoopingSound
