// The session with a streaming sound output, on a clock of its own: each frame hands over the
// samples of a frame's duration; a modelled card drains the real queue and rate control at its own
// slightly wrong rate, so that a minute of a game runs in well under a second: the queue stays
// near its target without underruns, a 2 s stall counts its underrun and the queue refills without
// a burst; the report gains its sound line.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/machine.h"
#include "frontend/input/key_map.h"
#include "frontend/session/game_session.h"
#include "frontend/sound/sound_stream.h"
#include "frontend/display/surface.h"
#include "session_fakes.h"

namespace {

using namespace session_fakes;

// A streaming output whose card takes 256 sample frames at a time at 11025 Hz x (1 + Drift) of
// the session's clock. The conversion keeps only the counts: a frame's samples times the rate
// control's factor, the fraction carried.
struct ModelledCard : SessionSound {
    static constexpr uint32_t Rate = 11025;
    const FakeEvents& Events;
    double Drift = 0;
    StreamQueue Queue{Rate, Rate / 2, static_cast<uint32_t>(Rate * 40 / 1000)};
    StreamRateControl Control{40.0};
    double Carry = 0;
    PacingClock::time_point NextPull{};
    bool Running = false;
    std::vector<std::size_t> Submitted; // sample frames of each frame

    explicit ModelledCard(const FakeEvents& events) : Events(events) {}

    SoundCreated Create() override {
        Queue.Stop();
        Queue.ResetUnderruns();
        if (!Running) NextPull = Events.Clock;
        Running = true;
        return {true};
    }
    void Play() override {
        Drain();
        if (Queue.Playing()) return;
        Queue.Start();
        Control.Reset();
    }
    void Stop() override {
        Drain();
        Queue.Stop();
    }
    const char* Submit(std::span<const uint8_t> samples) override {
        Submitted.push_back(samples.size() / 2);
        Drain();
        if (!Queue.Playing()) return nullptr;
        const double wanted = Carry + static_cast<double>(samples.size() / 2) * Control.Factor(QueuedMilliseconds());
        const auto frames = static_cast<std::size_t>(wanted);
        Carry = wanted - static_cast<double>(frames);
        std::vector<int16_t> pcm(2 * frames, CentredLevel(samples.empty() ? 0 : samples[0]));
        Queue.Push(pcm);
        return nullptr;
    }
    void Release() override {}
    bool Streams() const override { return true; }
    bool Stats(SoundStats& stats) const override {
        stats.QueuedMilliseconds = static_cast<int>(QueuedMilliseconds());
        stats.Underruns = Queue.Underruns();
        return true;
    }
    double QueuedMilliseconds() const { return 1000.0 * Queue.Queued() / Rate; }
    // The card's pulls up to the session's clock.
    void Drain() {
        const auto block = std::chrono::duration<double>(256.0 / (Rate * (1 + Drift)));
        int16_t out[2 * 256];
        while (NextPull <= Events.Clock) {
            Queue.Pull(out);
            NextPull += std::chrono::duration_cast<PacingClock::duration>(block);
        }
    }
};

class StreamingSession : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        Events.Session = &Session;
    }

    // Runs one of our cartridges for `frames` frames, calling perFrame at every dispatch with the
    // frames so far.
    void Run(const char* name, int frames, const std::function<void(int)>& perFrame = {}) {
        const std::size_t before = Card.Submitted.size();
        Events.Script = [&, before, frames] {
            const int done = static_cast<int>(Card.Submitted.size() - before);
            if (perFrame) perFrame(done);
            if (done >= frames) Session.RequestStop();
        };
        GameStart start;
        start.Directory = TENBROOK_CARTRIDGE_DIR;
        start.FileName = std::string(name) + ".bin";
        start.Path = std::string(TENBROOK_CARTRIDGE_DIR "/") + start.FileName;
        ASSERT_TRUE(Session.StartGame(start));
        Events.Script = nullptr;
    }

    FakeWindows Windows;
    FakeEvents Events;
    ModelledCard Card{Events};
    FakePads Pads;
    FakeSettings Settings;
    PlayerInput Input;
    LiveInput Live{Input.Combined};
    GameSession Session{SessionPorts{Windows, Events, Card, Pads, Settings}, Live};
};

TEST_F(StreamingSession, EachFrameHandsOverAFramesDurationAtTheConsolesPace) {
    Run("kernel", 600);
    ASSERT_EQ(Card.Submitted.size(), 600u);
    std::size_t total = 0;
    for (std::size_t n : Card.Submitted) total += n;
    // The headless runner's --sound stream gives the same: each frame its own duration, kernel.bin's
    // 22-line first frame (from the reset to its first VSYNC), then 262-line frames.
    EXPECT_EQ(total, (22 + 599 * 262) * int64_t{228 * 11025} / 3579545); // 110,223
    EXPECT_EQ(Card.Submitted[0], 15u);
    for (std::size_t i = 1; i < Card.Submitted.size(); ++i) ASSERT_TRUE(Card.Submitted[i] == 183 || Card.Submitted[i] == 184) << i;
    // A new run starts its count afresh.
    Run("kernel", 2);
    EXPECT_EQ(Card.Submitted[600], 15u);
}

// A minute of the catch game on cards 0.4 % slow, exact and 0.4 % fast.
TEST_F(StreamingSession, AMinutesQueueStaysNearItsTargetWithoutUnderrunsOnADriftingCard) {
    for (double drift : {-0.004, 0.0, 0.004}) {
        SCOPED_TRACE(drift);
        Card.Drift = drift;
        int lowest = 1000, highest = 0;
        uint32_t underruns = 0;
        Run("game", 3600, [&](int frames) {
            SoundStats stats;
            if (frames < 60 || !Card.Stats(stats)) return;
            lowest = std::min(lowest, stats.QueuedMilliseconds);
            highest = std::max(highest, stats.QueuedMilliseconds);
            underruns = stats.Underruns;
        });
        EXPECT_GE(lowest, 10);
        EXPECT_LE(highest, 100);
        EXPECT_EQ(underruns, 0u);
    }
}

TEST_F(StreamingSession, AStallCountsItsUnderrunAndTheQueueRefillsWithoutABurst) {
    Card.Drift = 0.002;
    int highestAfter = 0, lowestLater = 1000, framesInTheSecondAfter = 0, counted = 0;
    uint32_t underruns = 0;
    PacingClock::time_point stallEnd{};
    Run("game", 900, [&](int frames) {
        if (frames == 300 && stallEnd == PacingClock::time_point{}) { // a modal box held for 2 s
            Events.Clock += std::chrono::seconds(2);
            stallEnd = Events.Clock;
        }
        SoundStats stats;
        if (stallEnd == PacingClock::time_point{} || !Card.Stats(stats)) return;
        underruns = stats.Underruns;
        highestAfter = std::max(highestAfter, stats.QueuedMilliseconds);
        if (Events.Clock - stallEnd < std::chrono::seconds(1) && frames != counted) {
            counted = frames;
            ++framesInTheSecondAfter;
        }
        if (Events.Clock - stallEnd > std::chrono::seconds(1)) lowestLater = std::min(lowestLater, stats.QueuedMilliseconds);
    });
    EXPECT_EQ(underruns, 1u);
    // At most the target, one card pull (23 ms) and one frame (17 ms); a burst of the stall's 120
    // frames would fill the queue to its 500 ms.
    EXPECT_LE(highestAfter, 40 + 23 + 17);
    EXPECT_GE(lowestLater, 10);
    EXPECT_LE(framesInTheSecondAfter, 62) << "frames caught up after the stall"; // 59.9 a second
}

TEST_F(StreamingSession, TheReportAddsTheQueueAndTheUnderrunsOfTheRun) {
    Session.ReportFps = true;
    SoundStats seen;
    Run("kernel", 120, [&](int frames) {
        if (frames != 100 || !Events.Reports.empty()) return;
        Card.Stats(seen);
        Session.ReportTimerTimer();
    });
    ASSERT_EQ(Events.Reports.size(), 2u);
    EXPECT_EQ(Events.Reports[0].rfind("fps=", 0), 0u);
    EXPECT_EQ(Events.Reports[1], "sound queued_ms=" + std::to_string(seen.QueuedMilliseconds) + " underruns=0");
}

} // namespace
