#include "emulation/tia/audio/sound_output.h"

#include <algorithm>
#include <cstring>

#include "emulation/core/host.h"
#include "emulation/tia/audio/samples.h"

namespace {

SoundDeviceFactory Factory = nullptr;
LoopingSoundDevice* Device = nullptr;
LoopingSoundBuffer* Buffer = nullptr; // belongs to Device

constexpr SoundFormat FrameFormat{};

} // namespace

void SetSoundDeviceFactory(SoundDeviceFactory factory) { Factory = factory; }

void ReleaseSoundDevice() {
    Buffer = nullptr;
    delete Device;
    Device = nullptr;
}

bool SoundDeviceExists() { return Device != nullptr; }

bool CreateSoundOutput() {
    ReleaseSoundDevice();
    Device = Factory ? Factory() : nullptr;
    if (!Device) {
        CurrentHost().ShowMessage("Unable to create DirectSound objectQ");
        return false;
    }
    if (!Device->SetCooperativeLevel()) {
        ReleaseSoundDevice();
        CurrentHost().ShowMessage("Unable to set Cooperative Level!");
        return false;
    }
    Buffer = Device->CreateBuffer(FrameFormat, SampleBufferBytes);
    if (!Buffer) {
        ReleaseSoundDevice();
        CurrentHost().ShowMessage("Unable to create Sound Buffer!");
        return false;
    }
    return true;
}

bool SubmitSoundFrame() {
    if (!Buffer) return false; // no output: the frame's sound is skipped without a message
    uint8_t* piece1 = nullptr;
    uint8_t* piece2 = nullptr;
    uint32_t length1 = 0, length2 = 0;
    if (!Buffer->Lock(SampleBufferBytes, &piece1, &length1, &piece2, &length2)) {
        ReleaseSoundDevice();
        CurrentHost().ShowMessage("Unable to update sound!");
        return false;
    }
    // Never read past the frame, whatever lengths the layer reports.
    const uint32_t first = std::min<uint32_t>(length1, SampleBufferBytes);
    const uint32_t second = std::min<uint32_t>(length2, SampleBufferBytes - first);
    if (first) std::memcpy(piece1, SampleBuffer, first);
    if (second) std::memcpy(piece2, SampleBuffer + first, second);
    Buffer->Unlock(piece1, length1, piece2, length2);
    return true;
}

void PlaySoundOutput() {
    if (Buffer) Buffer->PlayLooping();
}

void StopSoundOutput() {
    if (Buffer) Buffer->Stop();
}
