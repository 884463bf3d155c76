#include "frontend/sound/stream_levels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tenbrook/timing.h"

namespace {

constexpr float Gain = StreamLevels::Peak / StreamLevels::MostLevelSum;
// Below this a decaying output is 0: a silence settles at 0 rather than at denormal dust, which
// would cost many times an ordinary sample's arithmetic.
constexpr float Settled = 1e-7f;

} // namespace

StreamLevels::StreamLevels(bool stereo)
    : Stereo_(stereo),
      Pole_(static_cast<float>(std::exp(-2.0 * std::numbers::pi * CutoffHz / Timing::SampleRate))) {}

// y[n] = x[n] - x[n-1] + R y[n-1]: x minus a running average of its own past, which lies within
// x's range, so y stays within [-M, M] for x within [0, M].
void StreamLevels::Filter(std::span<const uint8_t> levels, float* out) {
    const std::size_t frames = levels.size() / 2;
    const int channels = Channels();
    if (!Seeded_ && frames > 0) {
        for (int c = 0; c < channels; ++c) {
            LastIn_[c] = Stereo_ ? levels[static_cast<std::size_t>(c)] * Gain : (levels[0] + levels[1]) * Gain;
            LastOut_[c] = 0;
        }
        Seeded_ = true;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        const uint8_t a = levels[2 * i], b = levels[2 * i + 1];
        for (int c = 0; c < channels; ++c) {
            const float in = Stereo_ ? (c == 0 ? a : b) * Gain : (a + b) * Gain;
            float y = in - LastIn_[c] + Pole_ * LastOut_[c];
            if (std::fabs(y) < Settled) y = 0;
            LastIn_[c] = in;
            LastOut_[c] = y;
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = y;
        }
    }
}

void StreamLevels::FilterSamples(std::span<const uint8_t> levels, int16_t* out) {
    constexpr std::size_t Chunk = 64;
    float filtered[2 * Chunk];
    const auto channels = static_cast<std::size_t>(Channels());
    for (std::size_t done = 0; done < levels.size() / 2; done += Chunk) {
        const std::size_t frames = std::min(Chunk, levels.size() / 2 - done);
        Filter(levels.subspan(2 * done, 2 * frames), filtered);
        for (std::size_t i = 0; i < frames * channels; ++i) out[done * channels + i] = PcmSample(filtered[i]);
    }
}

void StreamLevels::FilterPcm(std::span<const uint8_t> levels, int16_t* out) {
    constexpr std::size_t Chunk = 64;
    float filtered[2 * Chunk];
    for (std::size_t done = 0; done < levels.size() / 2; done += Chunk) {
        const std::size_t frames = std::min(Chunk, levels.size() / 2 - done);
        Filter(levels.subspan(2 * done, 2 * frames), filtered);
        for (std::size_t i = 0; i < frames; ++i) {
            out[2 * (done + i)] = PcmSample(filtered[Stereo_ ? 2 * i : i]);
            out[2 * (done + i) + 1] = PcmSample(filtered[Stereo_ ? 2 * i + 1 : i]);
        }
    }
}
