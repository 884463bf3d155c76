// The stream's arithmetic and queue: samples per frame at the console's pace, the level path,
// the queue's start, underrun and stop, and the bounded nudge of the conversion ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "frontend/sound/linear_converter.h"
#include "frontend/sound/sound_stream.h"
#include "frontend/sound/stream_levels.h"
#include "frontend/sound/stream_path.h"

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

// Level bytes, two a sample frame: `count` frames of the levels of channel 0 and channel 1.
std::vector<uint8_t> Levels(int count, uint8_t channel0, uint8_t channel1) {
    std::vector<uint8_t> levels(2 * static_cast<std::size_t>(count), channel0);
    for (std::size_t i = 1; i < levels.size(); i += 2) levels[i] = channel1;
    return levels;
}

std::vector<float> Filtered(StreamLevels& path, const std::vector<uint8_t>& levels) {
    std::vector<float> out(levels.size() / 2 * static_cast<std::size_t>(path.Channels()));
    path.Filter(levels, out.data());
    return out;
}

constexpr float MinusOneDb = 0.891251f;

TEST(StreamLevels, TheMixGoesToBothSpeakersCentredOnZeroBelowMinusOneDb) {
    StreamLevels mono;
    // A level held from the start starts at 0 (no step) and stays there.
    for (float y : Filtered(mono, Levels(100, 120, 120))) ASSERT_EQ(y, 0.0f);
    // The loudest swing: both channels silent long enough to settle, then both at 120, and back.
    mono.Reset();
    Filtered(mono, Levels(11025, 0, 0));
    const std::vector<float> up = Filtered(mono, Levels(11025, 120, 120));
    const std::vector<float> down = Filtered(mono, Levels(11025, 0, 0));
    EXPECT_NEAR(up.front(), StreamLevels::Peak, 1e-4);
    EXPECT_NEAR(down.front(), -StreamLevels::Peak, 1e-4);
    for (const auto* half : {&up, &down})
        for (float y : *half) ASSERT_LE(std::fabs(y), MinusOneDb);
    // 20 Hz: the step falls to 1/e within 1 / (2 pi 20) s, 88 samples; a held level settles at 0.
    EXPECT_NEAR(up[88] / up[0], std::exp(-1.0f), 0.01);
    EXPECT_EQ(up.back(), 0.0f);
    EXPECT_EQ(down.back(), 0.0f);
    // A steady square swings around 0: the mean of whole periods is 0.
    std::vector<uint8_t> square;
    for (int period = 0; period < 400; ++period)
        for (int i = 0; i < 12; ++i) {
            square.push_back(i < 6 ? 120 : 0);
            square.push_back(0);
        }
    const std::vector<float> tone = Filtered(mono, square);
    double sum = 0;
    for (std::size_t i = tone.size() - 12 * 100; i < tone.size(); ++i) sum += tone[i];
    EXPECT_NEAR(sum / (12 * 100), 0.0, 1e-3);
    EXPECT_NEAR(*std::max_element(tone.end() - 12, tone.end()), StreamLevels::Peak / 4, 0.01); // 120 of 240, centred
}

TEST(StreamLevels, ChannelsMixAlikeAndStereoKeepsThemApart) {
    StreamLevels mono, stereo(true);
    ASSERT_EQ(mono.Channels(), 1);
    ASSERT_EQ(stereo.Channels(), 2);
    Filtered(mono, Levels(10, 0, 0));
    Filtered(stereo, Levels(10, 0, 0));
    const std::vector<float> left = Filtered(mono, Levels(1, 64, 0));
    mono.Reset();
    Filtered(mono, Levels(10, 0, 0));
    EXPECT_EQ(Filtered(mono, Levels(1, 0, 64)), left); // one speaker: either channel sounds the same
    const std::vector<float> apart = Filtered(stereo, Levels(1, 64, 0));
    EXPECT_EQ(apart[0], left[0]); // a level sounds as loud in its own speaker
    EXPECT_EQ(apart[1], 0.0f);
    // As PCM for a file: the mix in both channels.
    mono.Reset();
    int16_t pcm[2 * 3];
    const std::vector<uint8_t> levels = {0, 0, 120, 120, 120, 120};
    mono.FilterPcm(levels, pcm);
    EXPECT_EQ(pcm[0], 0);
    EXPECT_EQ(pcm[2], PcmSample(StreamLevels::Peak));
    EXPECT_EQ(pcm[3], pcm[2]);
    EXPECT_EQ(PcmSample(1.5f), 32767);
    EXPECT_EQ(PcmSample(-1.5f), -32767);
}

// The stream's converter: a rising line of samples, cut into frames of 183 and 184, comes out as
// one line at every ratio (no sample lost or repeated where calls meet, no overshoot), as many
// frames as the ratio gives, and the mono mix in both channels.
TEST(LinearConverter, LinesAcrossCallsGiveTheRatiosCountWithoutASeam) {
    for (const double ratio : {1.0, 1.005, 0.995, 44100.0 / 11025, 48000.0 / 11025, 0.5}) {
        SCOPED_TRACE(ratio);
        LinearConverter converter(1, 270);
        std::vector<int16_t> out(2 * 1400);
        std::vector<int16_t> line;
        int16_t next = -30000;
        std::size_t inFrames = 0;
        for (int call = 0; call < 300; ++call) {
            std::vector<int16_t> in(call % 3 ? 184 : 183);
            for (int16_t& v : in) v = next++;
            inFrames += in.size();
            const std::size_t n = converter.Convert(in, ratio, out.data(), out.size() / 2);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(out[2 * i], out[2 * i + 1]);
                line.push_back(out[2 * i]);
            }
        }
        EXPECT_NEAR(static_cast<double>(line.size()), static_cast<double>(inFrames - 1) * ratio + 1, 1.0);
        EXPECT_EQ(line.front(), -30000);
        for (std::size_t i = 1; i < line.size(); ++i) {
            const double step = line[i] - line[i - 1];
            ASSERT_NEAR(step, 1 / ratio, 1.0) << i; // one line: the same step everywhere
        }
        EXPECT_LE(line.back(), next - 1);
    }
    LinearConverter stereo(2, 270);
    const std::vector<int16_t> in = {100, -100, 300, -300};
    int16_t out[2 * 8];
    ASSERT_EQ(stereo.Convert(in, 2.0, out, 8), 2u); // 100, 200: the second frame's point needs the next call
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{100, -100, 200, -200}));
}

// The whole path at the common card rates: the loudest swing after conversion stays below -1 dBFS
// in both speakers, which carry the same.
TEST(StreamPath, TheLoudestSwingStaysBelowMinusOneDbAtEveryRate) {
    for (const uint32_t rate : {11025u, 22050u, 44100u, 48000u, 96000u}) {
        SCOPED_TRACE(rate);
        StreamPath path(rate, false);
        ASSERT_TRUE(path.Ready());
        path.Start();
        int peak = 0;
        std::size_t frames = 0;
        bool alike = true;
        for (int frame = 0; frame < 120; ++frame) {
            const uint8_t level = (frame / 20) % 2 ? 120 : 0; // a third of a second each
            const std::span<const int16_t> pcm = path.Convert(Levels(184, level, level), 40, 40);
            for (std::size_t i = 0; i < pcm.size(); i += 2) {
                peak = std::max({peak, std::abs(int{pcm[i]}), std::abs(int{pcm[i + 1]})});
                alike &= pcm[i] == pcm[i + 1];
            }
            frames += pcm.size() / 2;
        }
        EXPECT_TRUE(alike);
        EXPECT_LE(peak, static_cast<int>(MinusOneDb * 32767));
        EXPECT_GE(peak, static_cast<int>(0.85 * 32767));
        EXPECT_NEAR(static_cast<double>(frames), 120.0 * 184 * rate / 11025, 0.01 * 120 * 184 * rate / 11025);
    }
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

TEST(StreamQueue, PlaysInOrderOnceTheTargetIsQueuedRampingInAndIgnoresFramesWhileStopped) {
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
    // Sound starts along a 5 ms crossfade from silence, both channels alike.
    const int rampFrames = 11025 * StreamQueue::FadeMilliseconds / 1000;
    for (int k = 0; k < rampFrames; ++k) {
        ASSERT_EQ(out[2 * static_cast<std::size_t>(k)], 500 * (k + 1) / rampFrames) << k;
        ASSERT_EQ(out[2 * static_cast<std::size_t>(k) + 1], out[2 * static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 2 * rampFrames, out.begin() + 120), Frames(60 - rampFrames, 500));
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 120, out.end()), ramp);
    EXPECT_EQ(queue.Underruns(), 0u);
    EXPECT_EQ(StreamQueue(11025, 10, 100).Target(), 10u); // never more than it can hold
}

TEST(StreamQueue, ADryQueueCountsOneUnderrunFadesToSilenceRaisesItsTargetAndRampsInAgain) {
    constexpr uint32_t Rate = 11025;
    StreamQueue queue(Rate, 4000, 200);
    queue.Start();
    queue.Push(Frames(200, 30720));
    Pull(queue, 200);
    const int step = 32768 * 1000 / (Rate * StreamQueue::FadeMilliseconds) + 1;
    const std::vector<int16_t> dry = Pull(queue, 500); // a stall
    ExpectGlides(dry, 30720, step);
    EXPECT_EQ(dry.back(), 0);
    EXPECT_EQ(dry[2 * 100], 0) << "silent within about 5 ms";
    EXPECT_EQ(queue.Underruns(), 1u); // one dry spell, however long
    const uint32_t raised = 200 + Rate * StreamQueue::TargetStepMilliseconds / 1000;
    EXPECT_EQ(queue.Target(), raised);
    queue.Push(Frames(static_cast<int>(raised) - 1, -8000));
    EXPECT_EQ(Pull(queue, 50), Frames(50, 0)); // refilling: not played at once in a burst
    queue.Push(Frames(60, -8000));
    const std::vector<int16_t> refilled = Pull(queue, 200);
    ExpectGlides(refilled, 0, 8000 / (Rate * StreamQueue::FadeMilliseconds / 1000) + 1); // ramped in
    EXPECT_EQ(refilled.back(), -8000);
    // Ten more underruns raise it to 100 ms at most.
    for (int i = 0; i < 10; ++i) {
        Pull(queue, 4000);
        queue.Push(Frames(1200, 0));
        Pull(queue, 1);
    }
    EXPECT_EQ(queue.Target(), Rate * StreamQueue::MostTargetMilliseconds / 1000);
    EXPECT_EQ(queue.Underruns(), 11u);
    // A stream that holds brings it down by half steps, one every 10 s.
    int16_t block[2 * 441];
    for (int i = 0; i < 25 * StreamQueue::HoldSeconds; ++i) {
        queue.Push(Frames(441, 0));
        queue.Pull(block);
    }
    EXPECT_EQ(queue.Target(), Rate * (StreamQueue::MostTargetMilliseconds - 10) / 1000);
    queue.ResetCounts();
    EXPECT_EQ(queue.Underruns(), 0u);
    EXPECT_EQ(queue.Skips(), 0u);
    EXPECT_EQ(queue.Target(), 200u);
}

// A square whose period divides the 10 ms stretch: the best cut drops or repeats whole periods, so
// the output goes on as the same square, sample for sample, across every skip.
std::vector<int16_t> Square(int frames, int& phase) {
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i, phase = (phase + 1) % 22) {
        const int16_t level = phase < 11 ? 9000 : -9000;
        out.insert(out.end(), {level, level});
    }
    return out;
}

TEST(StreamQueue, BeyondItsBoundsTheQueueDropsOrRepeatsStretchesAtTheBestCut) {
    for (const bool fast : {false, true}) { // frames faster than the card, then slower
        SCOPED_TRACE(fast);
        StreamQueue queue(11025, 5000, 441);
        queue.Start();
        int phase = 0;
        queue.Push(Square(882, phase)); // a start above the lower bound however long the fill settles
        std::vector<int16_t> played;
        for (int i = 0; i < 300; ++i) {
            queue.Push(Square(fast ? 190 : 170, phase)); // the card takes 180 a frame
            const std::vector<int16_t> out = Pull(queue, 180);
            played.insert(played.end(), out.begin(), out.end());
            if (i > 60) {
                ASSERT_LE(queue.Queued(), queue.UpperBound() + 400) << i;
                ASSERT_GE(queue.Queued() + 400, queue.LowerBound()) << i;
            }
        }
        EXPECT_EQ(queue.Underruns(), 0u);
        // 10 frames a push beyond the card, 300 pushes: 3000 frames, less the way from the target
        // to a bound, in stretches of 110.
        EXPECT_GE(queue.Skips(), 20u);
        EXPECT_LE(queue.Skips(), 30u);
        // After the ramp in, the square goes on unbroken: every sample is +9000 or -9000, each
        // half period 11 samples.
        std::size_t flips = 0, last = 0;
        for (std::size_t i = 2 * 60; i + 2 < played.size(); i += 2) {
            ASSERT_EQ(std::abs(played[i]), 9000) << i / 2;
            if (played[i + 2] != played[i]) {
                if (flips++ > 0) {
                    ASSERT_EQ(i / 2 - last, 11u) << i / 2;
                }
                last = i / 2;
            }
        }
    }
}

TEST(StreamQueue, AStopDropsWhatIsQueuedAndGlidesToZero) {
    StreamQueue queue(48000, 5000, 100);
    queue.Start();
    queue.Push(Frames(400, -30720));
    Pull(queue, 300); // past the ramp in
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
    EXPECT_LT(after, 1.0 + StreamRateControl::MostNudge / 4);
}

} // namespace
