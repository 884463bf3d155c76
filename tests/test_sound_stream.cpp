// The stream's arithmetic and queue: samples per frame at the console's pace, centred levels,
// the queue's start, underrun and stop, and the bounded nudge of the conversion ratio.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "frontend/sound/sound_stream.h"

namespace {

TEST(StreamSampleClock, FramesGiveTheirDurationAtTheOutputRateWithTheFractionCarried) {
    const struct {
        int32_t Lines;
        int Low, High; // a frame gives one of these
    } cases[] = {{262, 183, 184}, {299, 209, 210}, {0, 183, 184}, {22, 15, 16}, {1, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lines);
        StreamSampleClock clock;
        int64_t total = 0;
        constexpr int Frames = 600;
        for (int i = 0; i < Frames; ++i) {
            const int n = clock.SamplesFor(c.Lines);
            ASSERT_GE(n, c.Low);
            ASSERT_LE(n, c.High);
            total += n;
        }
        const int64_t lines = c.Lines > 0 ? c.Lines : EmptyFrameLines; // a jammed frame: one 262-line period
        EXPECT_EQ(total, Frames * lines * 228 * 11025 / 3579545); // never a sample lost to rounding
    }
    StreamSampleClock clock;
    clock.SamplesFor(262);
    clock.Reset();
    EXPECT_EQ(clock.SamplesFor(262), 183); // a run starts with no fraction carried
}

TEST(StreamSampleClock, LevelsAreCentredSixteenBitWithSilenceAtZero) {
    EXPECT_EQ(CentredLevel(0), 0);
    EXPECT_EQ(CentredLevel(1), 256);
    EXPECT_EQ(CentredLevel(120), 30720);
}

std::vector<int16_t> Frames(int count, int16_t level) { return std::vector<int16_t>(2 * static_cast<std::size_t>(count), level); }

std::vector<int16_t> Pull(StreamQueue& queue, int frames) {
    std::vector<int16_t> out(2 * static_cast<std::size_t>(frames), 12345);
    queue.Pull(out);
    return out;
}

// Every step between consecutive samples of a channel is at most `step`.
void ExpectGlides(const std::vector<int16_t>& out, int16_t from, int step) {
    int previous = from;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        ASSERT_LE(std::abs(out[i] - previous), step) << "frame " << i / 2;
        previous = out[i];
    }
}

TEST(StreamQueue, PlaysInOrderOnceTheTargetIsQueuedAndIgnoresFramesWhileStopped) {
    StreamQueue queue(11025, 1000, 100);
    EXPECT_EQ(queue.Push(Frames(50, 500)), 0u); // not playing: nothing kept
    EXPECT_EQ(Pull(queue, 10), Frames(10, 0));
    queue.Start();
    queue.Push(Frames(60, 500));
    EXPECT_EQ(Pull(queue, 10), Frames(10, 0)); // short of the target: silence, nothing taken
    EXPECT_EQ(queue.Queued(), 60u);
    std::vector<int16_t> ramp;
    for (int16_t i = 0; i < 40; ++i) ramp.insert(ramp.end(), {i, static_cast<int16_t>(-i)});
    queue.Push(ramp);
    const std::vector<int16_t> out = Pull(queue, 100);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 120), Frames(60, 500));
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 120, out.end()), ramp);
    EXPECT_EQ(queue.Underruns(), 0u);
    EXPECT_EQ(StreamQueue(11025, 10, 100).Target(), 10u); // never more than it can hold
}

TEST(StreamQueue, ADryQueueCountsOneUnderrunFadesToSilenceAndWaitsForItsTargetAgain) {
    constexpr uint32_t Rate = 11025;
    StreamQueue queue(Rate, 2000, 200);
    queue.Start();
    queue.Push(Frames(200, 30720));
    EXPECT_EQ(Pull(queue, 200), Frames(200, 30720));
    const int step = 32768 * 1000 / (Rate * StreamQueue::FadeMilliseconds) + 1;
    const std::vector<int16_t> dry = Pull(queue, 500); // a stall
    ExpectGlides(dry, 30720, step);
    EXPECT_EQ(dry.back(), 0);
    EXPECT_EQ(dry[2 * 100], 0) << "silent within about 5 ms";
    EXPECT_EQ(queue.Underruns(), 1u); // one dry spell, however long
    queue.Push(Frames(150, -8000));
    EXPECT_EQ(Pull(queue, 50), Frames(50, 0)); // refilling: not played at once in a burst
    queue.Push(Frames(50, -8000));
    EXPECT_EQ(Pull(queue, 200), Frames(200, -8000));
    EXPECT_EQ(queue.Underruns(), 1u);
    Pull(queue, 10);
    EXPECT_EQ(queue.Underruns(), 2u);
    queue.ResetUnderruns();
    EXPECT_EQ(queue.Underruns(), 0u);
}

TEST(StreamQueue, AStopDropsWhatIsQueuedAndGlidesToZero) {
    StreamQueue queue(48000, 5000, 100);
    queue.Start();
    queue.Push(Frames(400, -30720));
    Pull(queue, 100);
    queue.Stop();
    EXPECT_EQ(queue.Queued(), 0u);
    const std::vector<int16_t> out = Pull(queue, 400);
    ExpectGlides(out, -30720, 32768 * 1000 / (48000 * StreamQueue::FadeMilliseconds) + 1);
    EXPECT_EQ(out.back(), 0);
    EXPECT_EQ(queue.Underruns(), 0u); // a stop is no underrun
}

TEST(StreamRateControl, TheNudgeFollowsTheQueueAndNeverPassesHalfAPercent) {
    StreamRateControl control(40.0);
    EXPECT_DOUBLE_EQ(control.Factor(40.0), 1.0);
    control.Reset();
    EXPECT_GT(control.Factor(30.0), 1.0); // short: more output
    control.Reset();
    EXPECT_LT(control.Factor(50.0), 1.0);
    for (double queued : {0.0, 1000.0, -5.0, 1e9}) {
        control.Reset();
        const double factor = control.Factor(queued);
        EXPECT_GE(factor, 1.0 - StreamRateControl::MostNudge);
        EXPECT_LE(factor, 1.0 + StreamRateControl::MostNudge);
    }
    // Smoothed: one pull's jump moves it a little, not at once.
    control.Reset();
    control.Factor(40.0);
    const double after = control.Factor(0.0);
    EXPECT_GT(after, 1.0);
    EXPECT_LT(after, 1.0 + StreamRateControl::MostNudge / 5);
}

} // namespace
