#include "frontend/sound/sound_stream.h"

#include <algorithm>

int StreamSampleClock::SamplesFor(int32_t lines) {
    const int64_t scaled = Timing::FrameClocks(lines) * StreamSampleRate + Remainder_;
    Remainder_ = scaled % ColourClockHz;
    return static_cast<int>(scaled / ColourClockHz);
}

StreamQueue::StreamQueue(uint32_t rate, uint32_t capacityFrames, uint32_t targetFrames)
    : Rate_(rate), Target_(std::min(targetFrames, capacityFrames)),
      FadeStep_(static_cast<int32_t>(std::max<uint32_t>(1, 32768 * 1000 / (std::max<uint32_t>(rate, 1) * FadeMilliseconds)))),
      Ring_(static_cast<std::size_t>(capacityFrames) * Channels), Capacity_(capacityFrames) {}

void StreamQueue::Start() {
    Playing_ = true;
    Filling_ = true;
}

void StreamQueue::Stop() {
    Playing_ = false;
    Filling_ = true;
    Head_ = 0;
    Count_ = 0;
}

std::size_t StreamQueue::Push(std::span<const int16_t> interleaved) {
    if (!Playing_ || Capacity_ == 0) return 0;
    const uint32_t frames = std::min(static_cast<uint32_t>(interleaved.size() / Channels), Capacity_ - Count_);
    uint32_t tail = (Head_ + Count_) % Capacity_;
    for (uint32_t i = 0; i < frames; ++i) {
        Ring_[std::size_t{tail} * Channels] = interleaved[std::size_t{i} * Channels];
        Ring_[std::size_t{tail} * Channels + 1] = interleaved[std::size_t{i} * Channels + 1];
        tail = tail + 1 == Capacity_ ? 0 : tail + 1;
    }
    Count_ += frames;
    return frames;
}

void StreamQueue::Pull(std::span<int16_t> interleaved) {
    const std::size_t frames = interleaved.size() / Channels;
    for (std::size_t i = 0; i < frames; ++i) {
        if (Playing_ && Filling_ && Count_ >= std::max<uint32_t>(Target_, 1)) Filling_ = false;
        if (Playing_ && !Filling_ && Count_ == 0) { // dry: silence until the target is back
            ++Underruns_;
            Filling_ = true;
        }
        for (int c = 0; c < Channels; ++c) {
            int16_t& last = Last_[c];
            if (Playing_ && !Filling_) {
                last = Ring_[std::size_t{Head_} * Channels + static_cast<std::size_t>(c)];
            } else { // glide to silence instead of stepping there
                const int32_t level = last;
                last = static_cast<int16_t>(level > 0 ? std::max(0, level - FadeStep_) : std::min(0, level + FadeStep_));
            }
            interleaved[i * Channels + static_cast<std::size_t>(c)] = last;
        }
        if (Playing_ && !Filling_) {
            Head_ = Head_ + 1 == Capacity_ ? 0 : Head_ + 1;
            --Count_;
        }
    }
}

double StreamRateControl::Factor(double queuedMilliseconds) {
    constexpr double Smoothing = 0.03; // per frame: about half a second
    Smoothed_ = Smoothed_ < 0 ? queuedMilliseconds : Smoothed_ + Smoothing * (queuedMilliseconds - Smoothed_);
    // The whole nudge a quarter of the target away from it: a card 0.5 % off settles within a
    // few seconds, 10 ms short of the target.
    const double nudge = MostNudge * (Target_ - Smoothed_) / (0.25 * Target_);
    return 1.0 + std::clamp(nudge, -MostNudge, MostNudge);
}
