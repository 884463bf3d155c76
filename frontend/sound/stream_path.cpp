#include "frontend/sound/stream_path.h"

#include <algorithm>

#include "tenbrook/timing.h"

StreamPath::StreamPath(uint32_t cardRate, bool stereo, StreamConverter::Kind kind)
    : CardRate_(cardRate), NominalRatio_(static_cast<double>(cardRate) / StreamSampleRate), Levels_(stereo),
      Converter_(Levels_.Channels(), kind), Control_(40.0) {
    const auto channels = static_cast<std::size_t>(Levels_.Channels());
    // The most a frame can give with the whole nudge, and some room for the converter's carry.
    const auto outFrames = static_cast<std::size_t>(Timing::SamplesPerFrame * NominalRatio_ * (1 + 2 * StreamRateControl::MostNudge)) + 64;
    In_.resize(channels * Timing::SamplesPerFrame);
    Out_.resize(channels * outFrames);
    Pcm_.resize(StreamQueue::Channels * outFrames);
}

void StreamPath::Start() {
    Levels_.Reset();
    Converter_.Reset();
    Control_.Reset();
}

std::span<const int16_t> StreamPath::Convert(std::span<const uint8_t> levels, double queuedMilliseconds, double targetMilliseconds,
                                             bool filling) {
    const std::size_t frames = std::min<std::size_t>(levels.size() / 2, Timing::SamplesPerFrame);
    if (frames == 0) return {};
    const auto channels = static_cast<std::size_t>(Levels_.Channels());
    Levels_.Filter(levels.first(2 * frames), In_.data());
    Control_.SetTarget(targetMilliseconds);
    if (filling) Control_.Reset();
    const double ratio = NominalRatio_ * (filling ? 1.0 : Control_.Factor(queuedMilliseconds));
    const std::size_t produced = Converter_.Convert(std::span<const float>(In_.data(), frames * channels), Out_, ratio);
    int16_t* pcm = Pcm_.data();
    if (channels == 1) {
        for (std::size_t i = 0; i < produced; ++i) pcm[2 * i] = pcm[2 * i + 1] = PcmSample(Out_[i]);
    } else {
        for (std::size_t i = 0; i < 2 * produced; ++i) pcm[i] = PcmSample(Out_[i]);
    }
    return {Pcm_.data(), 2 * produced};
}
