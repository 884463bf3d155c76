// The stream's level path, toolkit-free: the two tone channels' levels (0..120 each) as the
// sound a listener hears. The console has one speaker, so both channels are mixed into both
// speakers unless the stream is stereo (channel 0 left, channel 1 right, for the few games made
// for it). The mix is scaled so that the loudest case, both channels at volume 15, peaks below
// -1 dBFS, and passes a one-pole high-pass of 20 Hz, as a television's sound stage couples its
// speaker through a capacitor: a steady tone swings around 0 and a silence settles at 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class StreamLevels {
public:
    // The full swing of the filtered mix (both channels at 120) as a fraction of full scale: -1.1
    // dBFS. A one-pole high-pass of a signal within [0, M] stays within [-M, M], and the
    // converter interpolates without overshoot, so no later stage reaches full scale.
    static constexpr float Peak = 0.88f;
    static constexpr int MostLevelSum = 2 * 120;
    static constexpr double CutoffHz = 20.0;

    explicit StreamLevels(bool stereo = false);
    bool Stereo() const { return Stereo_; }
    int Channels() const { return Stereo_ ? 2 : 1; }
    // A new start: the next level seeds the filter, so that a held level starts at 0, no step.
    void Reset() { Seeded_ = false; }
    // Two bytes of levels a sample frame (channel 0, channel 1) in; Channels() values a frame out,
    // full scale 1. out holds levels.size() / 2 * Channels() values.
    void Filter(std::span<const uint8_t> levels, float* out);
    // The same as 16-bit PCM, Channels() values a frame: the stream's converter takes these.
    void FilterSamples(std::span<const uint8_t> levels, int16_t* out);
    // The same as 16-bit stereo sample frames (the mono mix in both), for a WAV file.
    void FilterPcm(std::span<const uint8_t> levels, int16_t* out);

private:
    bool Stereo_;
    bool Seeded_ = false;
    float Pole_;
    float LastIn_[2] = {0, 0};
    float LastOut_[2] = {0, 0};
};

// A value of full scale 1 as 16-bit PCM, rounded to the nearest and held within the format.
inline int16_t PcmSample(float value) {
    const float scaled = value * 32767.0f;
    const float clamped = scaled > 32767.0f ? 32767.0f : (scaled < -32767.0f ? -32767.0f : scaled);
    return static_cast<int16_t>(clamped + (clamped >= 0 ? 0.5f : -0.5f));
}
