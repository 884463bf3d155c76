#include "platform/sdl_stream_sound.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "tenbrook/console.h"
#include "tenbrook/looping_sound.h"
#include "frontend/sound/sound_stream.h"
#include "frontend/sound/stream_path.h"
#include "platform/sdl_sound.h"

namespace {

constexpr int QueueCapacityMilliseconds = 500;
constexpr int IdleGlideMilliseconds = 100;
// About 23 ms a device buffer. SDL's disk driver, which the tests listen through, sleeps whole
// milliseconds per buffer: 255 frames (23.13 ms) keep it within about 0.2 % of its rate, where
// 256 (23.22 ms, a 23 ms sleep) run it 0.3 to 0.5 % fast, at the edge of the rate control.
constexpr int DeviceBufferFrames = 255;

} // namespace

struct SdlStreamSound::Device {
    SDL_AudioDeviceID Id = 0;
    std::optional<StreamQueue> Queue; // at the card's rate, made once the card has answered
    std::optional<StreamPath> Path;

    ~Device() {
        if (Id) SDL_CloseAudioDevice(Id); // waits for a running callback to finish
    }

    // Opens the default output (paused, as SDL opens it) and sets up the queue and converter for
    // the rate the card runs at.
    bool Open(bool stereo) {
        // 16-bit stereo, whose silence is 0 as the levels' is; SDL converts for hardware that
        // lacks the format, and the card may keep its own rate (the converter then bridges it).
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(StreamSampleRate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = DeviceBufferFrames;
        want.callback = &Device::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        Id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (Id == 0 || have.freq <= 0) return false;
        const auto rate = static_cast<uint32_t>(have.freq);
        Path.emplace(rate, stereo);
        if (!Path->Ready()) return false;
        Queue.emplace(rate, rate * QueueCapacityMilliseconds / 1000, static_cast<uint32_t>(rate * TargetMilliseconds / 1000));
        return true;
    }

    // SDL's audio thread, with the device locked.
    static void Callback(void* self, Uint8* out, int length) {
        auto* device = static_cast<Device*>(self);
        auto* samples = reinterpret_cast<int16_t*>(out);
        const auto count = static_cast<std::size_t>(length) / sizeof(int16_t);
        if (device->Queue)
            device->Queue->Pull(std::span<int16_t>(samples, count));
        else
            std::fill_n(samples, count, int16_t{0});
    }
};

SdlStreamSound::SdlStreamSound(bool stereo) : Stereo_(stereo) {}
SdlStreamSound::~SdlStreamSound() = default;

SoundCreated SdlStreamSound::Create() {
    if (Device_ && SDL_GetAudioDeviceStatus(Device_->Id) == SDL_AUDIO_STOPPED) Device_.reset(); // lost
    if (Device_) { // a new run: nothing queued, no underrun yet
        SDL_LockAudioDevice(Device_->Id);
        Device_->Queue->Stop();
        Device_->Queue->ResetCounts();
        SDL_UnlockAudioDevice(Device_->Id);
        return {true};
    }
    if (InitSdlAudio()) {
        auto device = std::make_unique<Device>();
        if (device->Open(Stereo_)) {
            Device_ = std::move(device);
            Rate_ = static_cast<int>(Device_->Queue->Rate());
            SDL_PauseAudioDevice(Device_->Id, 0); // silence at level 0 until a run plays
            return {true};
        }
    }
    // The games run silently.
    return {false, std::exchange(Reported_, true) ? nullptr : LoopingSound::NoDeviceMessage};
}

void SdlStreamSound::Play() {
    if (!Device_ || Device_->Queue->Playing()) return;
    Device_->Path->Start();
    SDL_LockAudioDevice(Device_->Id);
    Device_->Queue->Start();
    SDL_UnlockAudioDevice(Device_->Id);
}

void SdlStreamSound::Stop() {
    if (!Device_) return;
    SDL_LockAudioDevice(Device_->Id);
    Device_->Queue->Stop();
    SDL_UnlockAudioDevice(Device_->Id);
}

const char* SdlStreamSound::Submit(std::span<const uint8_t> samples) {
    if (!Device_ || !Device_->Queue->Playing() || samples.empty()) return nullptr;
    Device& device = *Device_;
    SDL_LockAudioDevice(device.Id);
    const double rate = device.Queue->Rate();
    const double queued = 1000.0 * device.Queue->Queued() / rate, target = 1000.0 * device.Queue->Target() / rate;
    const bool filling = device.Queue->Filling();
    SDL_UnlockAudioDevice(device.Id);

    const std::span<const int16_t> pcm = device.Path->Convert(samples, queued, target, filling);
    SDL_LockAudioDevice(device.Id);
    device.Queue->Push(pcm);
    SDL_UnlockAudioDevice(device.Id);
    return nullptr;
}

void SdlStreamSound::Release() { Device_.reset(); }

void SdlStreamSound::Idle() {
    if (!Device_) return;
    Stop();
    // The card plays out the glide to 0 within a buffer or two; a card that stopped taking
    // buffers is closed all the same.
    for (int waited = 0; waited < IdleGlideMilliseconds; ++waited) {
        SDL_LockAudioDevice(Device_->Id);
        const bool silent = Device_->Queue->Silent();
        SDL_UnlockAudioDevice(Device_->Id);
        if (silent) break;
        SDL_Delay(1);
    }
    Device_.reset();
}

bool SdlStreamSound::Stats(SoundStats& stats) const {
    if (!Device_) return false;
    SDL_LockAudioDevice(Device_->Id);
    stats.QueuedMilliseconds = static_cast<int>(1000 * uint64_t{Device_->Queue->Queued()} / Device_->Queue->Rate());
    stats.Underruns = Device_->Queue->Underruns();
    stats.Skips = Device_->Queue->Skips();
    SDL_UnlockAudioDevice(Device_->Id);
    return true;
}

