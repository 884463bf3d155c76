// The player's sound as one stream (--sound stream): each frame's samples, of the frame's own
// duration, through the stream's path (frontend/sound/stream_path.h: the level path, the
// conversion to the card's rate with the ratio nudged from the queue's fill), queued to an SDL
// device and played in order.
#pragma once

#include <memory>

#include "frontend/session/ports.h"

class SdlStreamSound final : public SessionSound {
public:
    // The queue's target: a small latency that a late frame does not empty.
    static constexpr double TargetMilliseconds = 40.0;

    // stereo: channel 0 left and channel 1 right instead of both mixed into both.
    explicit SdlStreamSound(bool stereo = false);
    ~SdlStreamSound() override;
    SdlStreamSound(const SdlStreamSound&) = delete;
    SdlStreamSound& operator=(const SdlStreamSound&) = delete;

    // Opens the device unless it is open and starts a run's counts. Without a device it says so
    // the first time only: once per program run, which is this output's life in the player.
    SoundCreated Create() override;
    void Play() override;
    // The output glides to level 0 and what was queued is dropped.
    void Stop() override;
    const char* Submit(std::span<const uint8_t> samples) override;
    void Release() override;
    // Closes the device once the output has glided to 0 (within about 100 ms): an idle player
    // holds no device and costs the sound's thread nothing.
    void Idle() override;
    bool HoldsDevice() const { return Device_ != nullptr; }
    bool Streams() const override { return true; }
    bool Stats(SoundStats& stats) const override;
    // The sample frames per second the card played at when last open; 0 if it never was.
    int DeviceRate() const { return Rate_; }

private:
    struct Device;
    std::unique_ptr<Device> Device_;
    bool Stereo_;
    bool Reported_ = false; // the missing device's message was given
    int Rate_ = 0;
};
