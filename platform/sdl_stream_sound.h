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

    // Opens the device the first time (it stays open between runs) and starts a run's counts.
    // Without a device it says so the first time only: once per program run, which is this
    // output's life in the player.
    SoundCreated Create() override;
    void Play() override;
    // The output glides to level 0 and what was queued is dropped.
    void Stop() override;
    const char* Submit(std::span<const uint8_t> samples) override;
    void Release() override;
    bool Streams() const override { return true; }
    bool Stats(SoundStats& stats) const override;
    // The sample frames per second the card plays; 0 without a device.
    int DeviceRate() const;

private:
    struct Device;
    std::unique_ptr<Device> Device_;
    bool Stereo_;
    bool Reported_ = false; // the missing device's message was given
};
