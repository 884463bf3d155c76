#include "platform/sdl_sound.h"

#include <SDL.h>

#include <algorithm>
#include <vector>


namespace {

// The device's callback reads the buffer round and round; the read position is the write
// cursor, so a frame written at the cursor plays from its first byte on.
class SdlLoopingBuffer final : public LoopingSoundBuffer {
public:
    SdlLoopingBuffer(SDL_AudioDeviceID device, uint32_t bytes) : device_(device), bytes_(bytes, 0) {}

    void PlayLooping() override { SDL_PauseAudioDevice(device_, 0); }
    void Stop() override { SDL_PauseAudioDevice(device_, 1); }

    bool Lock(uint32_t bytes, uint8_t** piece1, uint32_t* length1, uint8_t** piece2,
              uint32_t* length2) override {
        const auto size = static_cast<uint32_t>(bytes_.size());
        // A device that SDL has lost reports itself stopped.
        if (bytes > size || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) return false;
        SDL_LockAudioDevice(device_);
        *piece1 = bytes_.data() + cursor_;
        *length1 = std::min(bytes, size - cursor_);
        *piece2 = bytes_.data();
        *length2 = bytes - *length1;
        return true;
    }

    void Unlock(uint8_t*, uint32_t, uint8_t*, uint32_t) override { SDL_UnlockAudioDevice(device_); }

    // Runs on SDL's audio thread, never between Lock and Unlock.
    void Fill(uint8_t* out, uint32_t length) {
        const auto size = static_cast<uint32_t>(bytes_.size());
        while (length > 0) {
            const uint32_t run = std::min(length, size - cursor_);
            SDL_memcpy(out, bytes_.data() + cursor_, run);
            out += run;
            length -= run;
            cursor_ = (cursor_ + run) % size;
        }
    }

private:
    SDL_AudioDeviceID device_;
    std::vector<uint8_t> bytes_;
    uint32_t cursor_ = 0;
};

class SdlSoundDevice final : public LoopingSoundDevice {
public:
    // Opens the default output, paused; false when SDL cannot open one. The levels 0..120 are
    // handed over as signed 8-bit samples, whose silence is 0 as the levels' is: SDL's silence
    // while paused then equals a silent frame, so starting and stopping make no click. Without
    // allowed changes SDL converts for hardware that lacks the format.
    bool Open() {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(SoundFormat{}.SamplesPerSec);
        want.format = AUDIO_S8;
        want.channels = 2;
        want.samples = 256;
        want.callback = &SdlSoundDevice::Callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
        return device_ != 0;
    }

    ~SdlSoundDevice() override {
        if (device_) SDL_CloseAudioDevice(device_); // waits for a running callback to finish
        delete buffer_;
    }

    bool SetCooperativeLevel() override { return true; }

    LoopingSoundBuffer* CreateBuffer(const SoundFormat& format, uint32_t bytes) override {
        const bool matches = format.FormatTag == 1 && format.BitsPerSample == 8 &&
                             format.Channels == spec_.channels &&
                             format.SamplesPerSec == static_cast<uint32_t>(spec_.freq);
        if (buffer_ || !matches || bytes == 0 || format.BlockAlign == 0 || bytes % format.BlockAlign != 0)
            return nullptr;
        SDL_LockAudioDevice(device_);
        buffer_ = new SdlLoopingBuffer(device_, bytes);
        SDL_UnlockAudioDevice(device_);
        return buffer_;
    }

    static void Callback(void* self, Uint8* out, int length) {
        auto* device = static_cast<SdlSoundDevice*>(self);
        if (device->buffer_) device->buffer_->Fill(out, static_cast<uint32_t>(length));
        else SDL_memset(out, device->spec_.silence, static_cast<size_t>(length));
    }

private:
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    SdlLoopingBuffer* buffer_ = nullptr;
};

} // namespace

namespace {

bool AudioReady = false;

} // namespace

bool InitSdlAudio() {
    if (!AudioReady) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        AudioReady = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    return AudioReady;
}

void QuitSdlAudio() {
    if (AudioReady) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioReady = false;
}

LoopingSoundDevice* CreateSdlSoundDevice() {
    if (!InitSdlAudio()) return nullptr;
    auto* device = new SdlSoundDevice;
    if (device->Open()) return device;
    delete device;
    return nullptr;
}
