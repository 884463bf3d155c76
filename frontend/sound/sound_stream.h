// The sound stream at the console's pace, toolkit-free: how many samples each frame gives, the
// queue between the frames and the sound card with its gentle edges and bounded delay, and the
// small nudge of the conversion ratio that keeps the queue near its target while the frames'
// steady clock and the card's clock drift apart.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "frontend/session/frame_pacing.h"

inline constexpr int64_t StreamSampleRate = Timing::SampleRate;

// The samples a frame of `lines` lines lasts at 11025 Hz (L x 228 / 3,579,545 s), the fraction
// carried to the next frame, so that the stream never drifts from the console's time line. A frame
// that ran no line lasts one 262-line period, as the pacer counts it.
class StreamSampleClock {
public:
    int SamplesFor(int32_t lines);
    void Reset() { Remainder_ = 0; }

private:
    int64_t Remainder_ = 0; // sample frames x ColourClockHz not yet given
};

// Stereo 16-bit sample frames waiting for the sound card, at the card's rate. Not locked: the
// owner guards it against the card's thread. Its storage is allocated once.
//
// Every edge is gentle: a stop or a dry queue glides from the last level played to 0, and every
// start of sound (a start, a refill after an underrun) crossfades from what was last played to
// the queue within about 5 ms. The delay stays bounded whatever the card's clock: beyond the rate
// control's nudge, a queue that holds well over its target drops a short stretch, one well short
// of it repeats one, each at the point of the queue's tail where the two sides of the cut are
// most alike (a silence, or a whole number of a tone's periods) with a short crossfade. An
// underrun raises the target in steps up to 100 ms; a stream that then holds brings it slowly
// back down.
class StreamQueue {
public:
    static constexpr int Channels = 2;
    static constexpr int FadeMilliseconds = 5;
    static constexpr int SpliceMilliseconds = 10;   // the stretch dropped or repeated
    static constexpr int CrossfadeMilliseconds = 2; // across its cut
    static constexpr int SearchMilliseconds = 3;    // the tail searched for the best cut
    static constexpr int TargetStepMilliseconds = 20;
    static constexpr int MostTargetMilliseconds = 100;
    static constexpr int HoldSeconds = 10; // without an underrun before a raised target comes down a half step
    static constexpr int FillWindow = 16;  // pushes (frames) whose fill is averaged for the bounds

    StreamQueue(uint32_t rate, uint32_t capacityFrames, uint32_t targetFrames);

    // Playing starts once the queue holds its target; before that, and after a stop, the card
    // gets silence. A stop drops what is queued.
    void Start();
    void Stop();
    bool Playing() const { return Playing_; }
    // Playing but waiting for its target (at a start, after an underrun): not yet sounding.
    bool Filling() const { return Filling_; }
    // Stopped and glided all the way to 0.
    bool Silent() const { return !Playing_ && Last_[0] == 0 && Last_[1] == 0; }
    // Appends sample frames while playing (nothing otherwise); frames beyond the capacity are
    // not taken. Then, while playing, holds the delay within its bounds. Returns the frames taken.
    std::size_t Push(std::span<const int16_t> interleaved);
    // Fills the card's buffer: queued frames in order, then, when the queue runs dry while
    // playing, one underrun is counted and the output fades to 0 until the queue has refilled
    // to its target.
    void Pull(std::span<int16_t> interleaved);

    uint32_t Queued() const { return Count_; }
    // The target now (raised by underruns) and its bounds, in sample frames.
    uint32_t Target() const { return Target_; }
    uint32_t UpperBound() const { return Target_ * 3 / 2; }
    uint32_t LowerBound() const { return Target_ * 5 / 8; }
    uint32_t Rate() const { return Rate_; }
    uint32_t Underruns() const { return Underruns_; }
    // Stretches dropped or repeated.
    uint32_t Skips() const { return Skips_; }
    // A new run: no underrun, no skip, the first target.
    void ResetCounts();

private:
    int16_t& At(uint32_t index, int channel) {
        const uint32_t slot = Head_ + index < Capacity_ ? Head_ + index : Head_ + index - Capacity_;
        return Ring_[std::size_t{slot} * Channels + static_cast<std::size_t>(channel)];
    }
    uint32_t Frames(int milliseconds) const { return std::max<uint32_t>(1, Rate_ * static_cast<uint32_t>(milliseconds) / 1000); }
    void HoldDelay(uint32_t fillBefore);
    void LowerRaisedTarget(uint32_t played);
    // Drops the stretch after `cut`, or repeats the one before it, crossfading from the frames
    // at the cut into those that follow.
    void Splice(uint32_t cut, bool repeat);
    // The cut in [first, last] whose crossfade joins the most alike frames, `shift` frames apart.
    uint32_t BestCut(uint32_t first, uint32_t last, int64_t shift);

    uint32_t Rate_;
    uint32_t BaseTarget_;
    uint32_t Target_;
    int32_t FadeStep_;
    uint32_t RampFrames_;
    std::vector<int16_t> Ring_;
    std::vector<int16_t> Crossfade_;
    uint32_t Capacity_;
    uint32_t Head_ = 0; // next frame to play
    uint32_t Count_ = 0;
    bool Playing_ = false;
    bool Filling_ = true; // waiting for the target before playing (at a start, after an underrun)
    uint32_t Underruns_ = 0;
    uint32_t Skips_ = 0;
    uint32_t RampLeft_ = 0; // frames of the crossfade into the queue still to play
    uint32_t HeldFrames_ = 0; // played since the last underrun or target change
    int16_t Last_[Channels] = {0, 0};
    int16_t RampFrom_[Channels] = {0, 0};
    uint32_t Fills_[FillWindow] = {};
    int Filled_ = 0; // pushes in Fills_; below 0 while the fill settles after a start
};

// The factor on the conversion ratio for the queue's fill: above 1 (more output samples) while
// the queue is short of its target, below 1 while it holds more, never more than 0.5 % either
// way, so that the pitch moves inaudibly; a card further off than that makes the queue drop or
// repeat short stretches. The fill is
// smoothed over about half a second of frames, as it jumps by a card buffer at every pull.
class StreamRateControl {
public:
    static constexpr double MostNudge = 0.005;
    static constexpr double FullNudgeMilliseconds = 5.0;

    explicit StreamRateControl(double targetMilliseconds) : Target_(targetMilliseconds) {}
    void Reset() { Smoothed_ = -1.0; }
    // The queue's target moves after an underrun and back (StreamQueue::Target).
    void SetTarget(double targetMilliseconds) { Target_ = targetMilliseconds; }
    double Factor(double queuedMilliseconds);

private:
    double Target_;
    double Smoothed_ = -1.0;
};
