#include "frontend/sound/sound_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

int StreamSampleClock::SamplesFor(int32_t lines) {
    const int64_t scaled = Timing::FrameClocks(lines) * StreamSampleRate + Remainder_;
    Remainder_ = scaled % ColourClockHz;
    return static_cast<int>(scaled / ColourClockHz);
}

StreamQueue::StreamQueue(uint32_t rate, uint32_t capacityFrames, uint32_t targetFrames)
    : Rate_(std::max<uint32_t>(rate, 1)), BaseTarget_(std::min(targetFrames, capacityFrames)), Target_(BaseTarget_),
      FadeStep_(static_cast<int32_t>(std::max<uint32_t>(1, 32768 * 1000 / (Rate_ * FadeMilliseconds)))),
      RampFrames_(Frames(FadeMilliseconds)), Ring_(static_cast<std::size_t>(capacityFrames) * Channels),
      Crossfade_(static_cast<std::size_t>(Frames(CrossfadeMilliseconds)) * Channels), Capacity_(capacityFrames) {}

void StreamQueue::Start() {
    Playing_ = true;
    Filling_ = true;
    Filled_ = -FillWindow;
}

void StreamQueue::Stop() {
    Playing_ = false;
    Filling_ = true;
    Head_ = 0;
    Count_ = 0;
    RampLeft_ = 0;
}

void StreamQueue::ResetCounts() {
    Underruns_ = 0;
    Skips_ = 0;
    Target_ = BaseTarget_;
    HeldFrames_ = 0;
}

std::size_t StreamQueue::Push(std::span<const int16_t> interleaved) {
    if (!Playing_ || Capacity_ == 0) return 0;
    const uint32_t before = Count_;
    const uint32_t frames = std::min(static_cast<uint32_t>(interleaved.size() / Channels), Capacity_ - Count_);
    const uint32_t tail = (Head_ + Count_) % Capacity_;
    const uint32_t first = std::min(frames, Capacity_ - tail); // up to the ring's end, then from its start
    std::copy_n(interleaved.data(), std::size_t{first} * Channels, Ring_.data() + std::size_t{tail} * Channels);
    std::copy_n(interleaved.data() + std::size_t{first} * Channels, std::size_t{frames - first} * Channels, Ring_.data());
    Count_ += frames;
    if (!Filling_) HoldDelay(before);
    return frames;
}

// The fill before each push, averaged over the last pushes: the fill jumps by a card buffer at
// every pull and by a frame at every push, and the average follows a drifting card within a
// few milliseconds. One stretch a push at most; the average then moves by the stretch.
void StreamQueue::HoldDelay(uint32_t fillBefore) {
    if (Filled_ < 0) {
        ++Filled_;
        return;
    }
    if (Filled_ < FillWindow) {
        Fills_[Filled_++] = fillBefore;
    } else {
        std::copy(Fills_ + 1, Fills_ + FillWindow, Fills_);
        Fills_[FillWindow - 1] = fillBefore;
    }
    if (Filled_ < FillWindow) return;
    uint64_t sum = 0;
    for (uint32_t fill : Fills_) sum += fill;
    const auto mean = static_cast<uint32_t>(sum / FillWindow);
    const uint32_t stretch = Frames(SpliceMilliseconds), fade = Frames(CrossfadeMilliseconds), search = Frames(SearchMilliseconds);
    if (mean > UpperBound() && Count_ >= stretch + fade) {
        const uint32_t last = Count_ - stretch - fade;
        Splice(BestCut(last > search ? last - search : 0, last, stretch), false);
        for (uint32_t& fill : Fills_) fill = fill > stretch ? fill - stretch : 0;
    } else if (mean < LowerBound() && Count_ >= stretch + fade && Count_ + stretch <= Capacity_) {
        const uint32_t last = Count_ - fade;
        Splice(BestCut(std::max(stretch, last > search ? last - search : 0), last, -int64_t{stretch}), true);
        for (uint32_t& fill : Fills_) fill += stretch;
    }
}

uint32_t StreamQueue::BestCut(uint32_t first, uint32_t last, int64_t shift) {
    const uint32_t fade = Frames(CrossfadeMilliseconds);
    uint32_t best = last;
    int64_t bestCost = INT64_MAX;
    for (uint32_t cut = last + 1; cut-- > first;) { // from the tail: the least to move
        int64_t cost = 0;
        const auto from = static_cast<uint32_t>(cut + shift);
        for (uint32_t k = 0; k < fade && cost < bestCost; ++k)
            for (int c = 0; c < Channels; ++c) cost += std::abs(At(cut + k, c) - At(from + k, c));
        if (cost < bestCost) {
            bestCost = cost;
            best = cut;
        }
        if (cost == 0) break;
    }
    return best;
}

void StreamQueue::Splice(uint32_t cut, bool repeat) {
    const uint32_t stretch = Frames(SpliceMilliseconds), fade = Frames(CrossfadeMilliseconds);
    const uint32_t from = repeat ? cut - stretch : cut + stretch;
    for (uint32_t k = 0; k < fade; ++k) { // from the frames at the cut to those after `from`
        const int32_t weight = static_cast<int32_t>(k + 1), whole = static_cast<int32_t>(fade + 1);
        for (int c = 0; c < Channels; ++c) {
            const int32_t a = At(cut + k, c), b = At(from + k, c);
            Crossfade_[std::size_t{k} * Channels + static_cast<std::size_t>(c)] = static_cast<int16_t>(a + (b - a) * weight / whole);
        }
    }
    if (repeat) { // what follows `from` moves a stretch later, from the end
        for (uint32_t i = Count_; i-- > from + fade;)
            for (int c = 0; c < Channels; ++c) At(i + stretch, c) = At(i, c);
        Count_ += stretch;
    } else { // a stretch earlier, from the start
        for (uint32_t i = from + fade; i < Count_; ++i)
            for (int c = 0; c < Channels; ++c) At(i - stretch, c) = At(i, c);
        Count_ -= stretch;
    }
    for (uint32_t k = 0; k < fade; ++k)
        for (int c = 0; c < Channels; ++c) At(cut + k, c) = Crossfade_[std::size_t{k} * Channels + static_cast<std::size_t>(c)];
    ++Skips_;
}

void StreamQueue::Pull(std::span<int16_t> interleaved) {
    const std::size_t frames = interleaved.size() / Channels;
    if (Playing_ && !Filling_ && RampLeft_ == 0 && Count_ > frames) { // the ordinary pull: a copy
        const auto n = static_cast<uint32_t>(frames);
        const uint32_t first = std::min(n, Capacity_ - Head_);
        std::copy_n(Ring_.data() + std::size_t{Head_} * Channels, std::size_t{first} * Channels, interleaved.data());
        std::copy_n(Ring_.data(), std::size_t{n - first} * Channels, interleaved.data() + std::size_t{first} * Channels);
        Head_ = (Head_ + n) % Capacity_;
        Count_ -= n;
        if (frames > 0) std::copy_n(interleaved.data() + (frames - 1) * Channels, Channels, Last_);
        LowerRaisedTarget(n);
        return;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        if (Playing_ && Filling_ && Count_ >= std::max<uint32_t>(Target_, 1)) { // sound starts: crossfade in
            Filling_ = false;
            RampLeft_ = RampFrames_;
            std::copy(Last_, Last_ + Channels, RampFrom_);
        }
        if (Playing_ && !Filling_ && Count_ == 0) { // dry: silence until a raised target is back
            ++Underruns_;
            Filling_ = true;
            Target_ = std::min({Target_ + Frames(TargetStepMilliseconds), Frames(MostTargetMilliseconds), Capacity_});
            Target_ = std::max(Target_, BaseTarget_);
            HeldFrames_ = 0;
            Filled_ = -FillWindow;
        }
        const bool playing = Playing_ && !Filling_;
        for (int c = 0; c < Channels; ++c) {
            int16_t& last = Last_[c];
            if (playing) {
                const int32_t level = Ring_[std::size_t{Head_} * Channels + static_cast<std::size_t>(c)];
                if (RampLeft_ > 0) {
                    const int32_t from = RampFrom_[c], done = static_cast<int32_t>(RampFrames_ - RampLeft_ + 1);
                    last = static_cast<int16_t>(from + (level - from) * done / static_cast<int32_t>(RampFrames_));
                } else {
                    last = static_cast<int16_t>(level);
                }
            } else { // glide to silence instead of stepping there
                const int32_t level = last;
                last = static_cast<int16_t>(level > 0 ? std::max(0, level - FadeStep_) : std::min(0, level + FadeStep_));
            }
            interleaved[i * Channels + static_cast<std::size_t>(c)] = last;
        }
        if (playing) {
            Head_ = Head_ + 1 == Capacity_ ? 0 : Head_ + 1;
            --Count_;
            if (RampLeft_ > 0) --RampLeft_;
        }
    }
    if (Playing_ && !Filling_) LowerRaisedTarget(static_cast<uint32_t>(frames));
}

// A raised target comes back down by half steps while the stream holds.
void StreamQueue::LowerRaisedTarget(uint32_t played) {
    if (Target_ <= BaseTarget_) return;
    HeldFrames_ += played;
    if (HeldFrames_ >= Rate_ * HoldSeconds) {
        HeldFrames_ = 0;
        const uint32_t step = Frames(TargetStepMilliseconds / 2);
        Target_ = Target_ > BaseTarget_ + step ? Target_ - step : BaseTarget_;
    }
}

double StreamRateControl::Factor(double queuedMilliseconds) {
    constexpr double Smoothing = 0.03; // per frame: about half a second
    Smoothed_ = Smoothed_ < 0 ? queuedMilliseconds : Smoothed_ + Smoothing * (queuedMilliseconds - Smoothed_);
    // The whole nudge 5 ms away from the target: a card 0.5 % off settles within a few seconds,
    // 5 ms from the target, well within the bounds where the queue drops or repeats stretches.
    const double nudge = MostNudge * (Target_ - Smoothed_) / FullNudgeMilliseconds;
    return 1.0 + std::clamp(nudge, -MostNudge, MostNudge);
}
