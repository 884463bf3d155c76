/*
 * Owns the one sound device and its looping buffer, and feeds it a frame of samples at a time. The
 * inner routines report a failure as a message and success as null; the outer ones show that
 * message and turn it into a bool. Device and buffer exist together or not at all between calls,
 * since each failure releases both.
 */
#include "tia/audio/sound_output.h"

#include <algorithm>
#include <cstring>

#include "core/host.h"
#include "tia/audio/samples.h"

namespace {

SoundDeviceFactory Factory = nullptr;
LoopingSoundDevice* Device = nullptr;
LoopingSoundBuffer* Buffer = nullptr; // belongs to Device

constexpr SoundFormat FrameFormat{};

bool ShownIfFailed(const char* message) {
    if (!message) return true;
    CurrentHost().ShowMessage(message);
    return false;
}

} // namespace

void SetSoundDeviceFactory(SoundDeviceFactory factory) { Factory = factory; }

namespace LoopingSound {

void Release() {
    // Cleared first, since deleting the device ends the buffer's life too.
    Buffer = nullptr;
    delete Device;
    Device = nullptr;
}

bool Exists() { return Device != nullptr; }

const char* Create() {
    Release();
    Device = Factory ? Factory() : nullptr;
    if (!Device) return NoDeviceMessage;
    if (!Device->SetCooperativeLevel()) {
        Release();
        return "Unable to set Cooperative Level!";
    }
    Buffer = Device->CreateBuffer(FrameFormat, SampleBufferBytes);
    if (!Buffer) {
        Release();
        return "Unable to create Sound Buffer!";
    }
    return nullptr;
}

const char* Submit(std::span<const uint8_t> samples) {
    if (!Buffer) return nullptr; // no output: the frame's sound is skipped without a message
    uint8_t* piece1 = nullptr;
    uint8_t* piece2 = nullptr;
    uint32_t length1 = 0, length2 = 0;
    // The locked region can come in two pieces, the second continuing the frame where the first
    // ends.
    if (!Buffer->Lock(SampleBufferBytes, &piece1, &length1, &piece2, &length2)) {
        Release();
        return "Unable to update sound!";
    }
    uint8_t frame[SampleBufferBytes] = {};
    // A short span leaves the rest of the frame zero; a longer one is cut.
    std::memcpy(frame, samples.data(), std::min<std::size_t>(samples.size(), SampleBufferBytes));
    // Never read past the frame, whatever lengths the layer reports.
    const uint32_t first = std::min<uint32_t>(length1, SampleBufferBytes);
    // With a first piece 100 bytes short of the frame, at most 100 go here.
    const uint32_t second = std::min<uint32_t>(length2, SampleBufferBytes - first);
    if (first) std::memcpy(piece1, frame, first);
    if (second) std::memcpy(piece2, frame + first, second);
    // Unlock gets the lengths as Lock reported them, not the clamped ones.
    Buffer->Unlock(piece1, length1, piece2, length2);
    return nullptr;
}

void Play() {
    if (Buffer) Buffer->PlayLooping();
}

void Stop() {
    if (Buffer) Buffer->Stop();
}

} // namespace LoopingSound

void ReleaseSoundDevice() { LoopingSound::Release(); }
bool SoundDeviceExists() { return LoopingSound::Exists(); }
bool CreateSoundOutput() { return ShownIfFailed(LoopingSound::Create()); }
bool SubmitSoundFrame() {
    // Needed because Submit returns null without a buffer, which would count as success here.
    if (!LoopingSound::Exists()) return false;
    return ShownIfFailed(LoopingSound::Submit(SampleBuffer));
}
void PlaySoundOutput() { LoopingSound::Play(); }
void StopSoundOutput() { LoopingSound::Stop(); }
