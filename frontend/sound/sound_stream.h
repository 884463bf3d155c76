// The sound stream at the console's pace, toolkit-free: how many samples each frame gives, the
// levels as centred 16-bit PCM, the queue between the frames and the sound card with its
// underrun fill, and the small nudge of the conversion ratio that keeps the queue near its
// target while the frames' steady clock and the card's clock drift apart.
#pragma once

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

// A TIA level (0..120, 0 silent) as signed 16-bit PCM whose silence is 0: starts, stops and the
// underrun fill then all sit at the format's midpoint.
constexpr int16_t CentredLevel(uint8_t level) { return static_cast<int16_t>(level * 256); }

// Stereo 16-bit sample frames waiting for the sound card, at the card's rate. Not locked: the
// owner guards it against the card's thread. Its storage is allocated once.
class StreamQueue {
public:
    static constexpr int Channels = 2;
    // A stop or a dry queue glides from the last level played to 0 within about 5 ms.
    static constexpr int FadeMilliseconds = 5;

    StreamQueue(uint32_t rate, uint32_t capacityFrames, uint32_t targetFrames);

    // Playing starts once the queue holds its target; before that, and after a stop, the card
    // gets silence. A stop drops what is queued.
    void Start();
    void Stop();
    bool Playing() const { return Playing_; }
    // Appends sample frames while playing (nothing otherwise); frames beyond the capacity are
    // not taken. Returns the frames taken.
    std::size_t Push(std::span<const int16_t> interleaved);
    // Fills the card's buffer: queued frames in order, then, when the queue runs dry while
    // playing, one underrun is counted and the output fades to 0 until the queue has refilled
    // to its target.
    void Pull(std::span<int16_t> interleaved);

    uint32_t Queued() const { return Count_; }
    uint32_t Target() const { return Target_; }
    uint32_t Rate() const { return Rate_; }
    uint32_t Underruns() const { return Underruns_; }
    void ResetUnderruns() { Underruns_ = 0; }

private:
    uint32_t Rate_;
    uint32_t Target_;
    int32_t FadeStep_;
    std::vector<int16_t> Ring_;
    uint32_t Capacity_;
    uint32_t Head_ = 0; // next frame to play
    uint32_t Count_ = 0;
    bool Playing_ = false;
    bool Filling_ = true; // waiting for the target before playing (at a start, after an underrun)
    uint32_t Underruns_ = 0;
    int16_t Last_[Channels] = {0, 0};
};

// The factor on the conversion ratio for the queue's fill: above 1 (more output samples) while
// the queue is short of its target, below 1 while it holds more, never more than 0.5 % either
// way, so that no sample is dropped or repeated and the pitch moves inaudibly. The fill is
// smoothed over about half a second of frames, as it jumps by a card buffer at every pull.
class StreamRateControl {
public:
    static constexpr double MostNudge = 0.005;

    explicit StreamRateControl(double targetMilliseconds) : Target_(targetMilliseconds) {}
    void Reset() { Smoothed_ = -1.0; }
    // The queue's target moves after an underrun and back (StreamQueue::Target).
    void SetTarget(double targetMilliseconds) { Target_ = targetMilliseconds; }
    double Factor(double queuedMilliseconds);

private:
    double Target_;
    double Smoothed_ = -1.0;
};
