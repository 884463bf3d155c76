// The session with a streaming sound output, on a clock of its own: each frame hands over the
// samples of a frame's duration; a modelled card drains the player's stream path (levels,
// conversion, rate control, queue) at its own wrong rate, in bursts or with a stall, so that a
// minute of a game runs in about a second: the queue stays within its bounds, a stall's backlog
// is dropped, a 2 s stall of the frames counts its underrun and the queue refills without a
// burst, every start of sound ramps in, a tone keeps its phase and pitch; the report gains its
// sound line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/machine.h"
#include "frontend/input/key_map.h"
#include "frontend/session/game_session.h"
#include "frontend/sound/sound_stream.h"
#include "frontend/sound/stream_path.h"
#include "frontend/display/surface.h"
#include "session_fakes.h"
#include "sound_cartridges.h"

namespace {

using namespace session_fakes;

// A streaming output through the player's stream path (levels, conversion, queue) whose card
// takes Block sample frames at a time at Rate x (1 + Drift) of the session's clock, Burst blocks
// at once, and takes nothing from StallFrom for StallFor (then goes on at its pace, as a card does).
// What it played is kept, channel 0 and channel 1.
struct ModelledCard : SessionSound {
    const FakeEvents& Events;
    int Block = 256;
    uint32_t Rate = 11025;
    double Drift = 0;
    int Burst = 1;
    PacingClock::time_point StallFrom = PacingClock::time_point::max();
    PacingClock::duration StallFor{};
    std::optional<StreamQueue> Queue;
    std::optional<StreamPath> Path;
    PacingClock::time_point NextPull{};
    bool Running = false;
    std::vector<std::size_t> Submitted; // sample frames of each frame
    std::vector<int16_t> Left, Right;
    int Idles = 0;

    explicit ModelledCard(const FakeEvents& events) : Events(events) {}

    SoundCreated Create() override {
        if (!Queue || Queue->Rate() != Rate) {
            Queue.emplace(Rate, Rate / 2, Rate * 40 / 1000);
            Path.emplace(Rate, false);
        }
        Queue->Stop();
        Queue->ResetCounts();
        if (!Running) NextPull = Events.Clock;
        Running = true;
        return {true};
    }
    void Play() override {
        Drain();
        if (Queue->Playing()) return;
        Queue->Start();
        Path->Start();
    }
    void Stop() override {
        if (!Queue) return; // a load stops the sound before the first device is made
        Drain();
        Queue->Stop();
    }
    const char* Submit(std::span<const uint8_t> samples) override {
        Submitted.push_back(samples.size() / 2);
        Drain();
        if (!Queue->Playing()) return nullptr;
        Queue->Push(Path->Convert(samples, Milliseconds(Queue->Queued()), Milliseconds(Queue->Target())));
        return nullptr;
    }
    void Release() override {}
    void Idle() override { ++Idles; }
    bool Streams() const override { return true; }
    bool Stats(SoundStats& stats) const override {
        stats.QueuedMilliseconds = static_cast<int>(Milliseconds(Queue->Queued()));
        stats.Underruns = Queue->Underruns();
        stats.Skips = Queue->Skips();
        return true;
    }
    double Milliseconds(uint32_t frames) const { return 1000.0 * frames / Rate; }
    // The card's pulls up to the session's clock.
    void Drain() {
        const auto block = std::chrono::duration<double>(Burst * Block / (Rate * (1 + Drift)));
        std::vector<int16_t> out(2 * static_cast<std::size_t>(Burst) * Block);
        while (NextPull <= Events.Clock) {
            if (NextPull >= StallFrom && NextPull < StallFrom + StallFor) {
                NextPull = StallFrom + StallFor;
                continue;
            }
            Queue->Pull(out);
            for (std::size_t i = 0; i < out.size(); i += 2) {
                Left.push_back(out[i]);
                Right.push_back(out[i + 1]);
            }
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
        // One of ours by name, or a path.
        const std::string path = std::strchr(name, '/') ? std::string(name) : std::string(TENBROOK_CARTRIDGE_DIR "/") + name + ".bin";
        GameStart start;
        start.Directory = path.substr(0, path.rfind('/'));
        start.FileName = path.substr(path.rfind('/') + 1);
        start.Path = path;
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

// The queue's fill seen at every dispatch from the second second on.
struct FillSeen {
    int Lowest = 1000, Highest = 0;
    SoundStats Last;
    void Note(const ModelledCard& card, int frames) {
        if (frames < 60 || !card.Stats(Last)) return;
        Lowest = std::min(Lowest, Last.QueuedMilliseconds);
        Highest = std::max(Highest, Last.QueuedMilliseconds);
    }
};

// A minute of the catch game on cards 4 % slow and fast (beyond the rate control: the queue drops
// or repeats short stretches), 0.4 % off and exact (within it: no stretch), and one 1 % fast that
// takes 35 ms at once: the queue stays between 10 and 100 ms without an underrun.
TEST_F(StreamingSession, AMinutesQueueStaysBetween10And100MsWhateverTheCardsClock) {
    const struct {
        double Drift;
        int Block, Burst;
        bool Skips;
    } cards[] = {{-0.04, 256, 1, true}, {0.04, 256, 1, true}, {-0.004, 256, 1, false},
                 {0.0, 256, 1, false},  {0.004, 256, 1, false}, {0.01, 128, 3, true}};
    for (const auto& c : cards) {
        SCOPED_TRACE(testing::Message() << "drift " << c.Drift << ", bursts of " << c.Burst << " x " << c.Block);
        Card.Drift = c.Drift;
        Card.Block = c.Block;
        Card.Burst = c.Burst;
        FillSeen seen;
        Run("game", 3600, [&](int frames) { seen.Note(Card, frames); });
        EXPECT_GE(seen.Lowest, 10);
        EXPECT_LE(seen.Highest, 100);
        EXPECT_EQ(seen.Last.Underruns, 0u);
        if (c.Skips) {
            // What lies beyond the 0.5 % nudge of 60 s, in 10 ms stretches: 3.5 %, about 210.
            const double beyond = (std::abs(c.Drift) - StreamRateControl::MostNudge) * 60 * 100;
            EXPECT_GE(seen.Last.Skips, 0.7 * beyond);
            EXPECT_LE(seen.Last.Skips, 1.5 * beyond);
        } else {
            EXPECT_LE(seen.Last.Skips, 1u) << "at most one while the rate control settles at the start";
        }
    }
}

// The card stalls for 300 ms: the queue takes what the frames gave meanwhile, then drops it in
// short stretches and is back within its bounds within about a second, with no underrun.
TEST_F(StreamingSession, AStalledCardsBacklogIsDroppedWithinAboutASecond) {
    int highest = 0, highestLater = 0;
    SoundStats stats;
    Run("game", 600, [&](int frames) {
        if (frames == 120 && Card.StallFrom == PacingClock::time_point::max()) {
            Card.StallFrom = Events.Clock;
            Card.StallFor = std::chrono::milliseconds(300);
        }
        if (!Card.Stats(stats) || frames < 120) return;
        highest = std::max(highest, stats.QueuedMilliseconds);
        if (frames > 120 + 18 + 60) highestLater = std::max(highestLater, stats.QueuedMilliseconds);
    });
    EXPECT_GE(highest, 150) << "the stall's frames were queued, less what was dropped meanwhile";
    EXPECT_LE(highestLater, 100);
    EXPECT_EQ(stats.Underruns, 0u);
    EXPECT_GE(stats.Skips, 20u);
}

TEST_F(StreamingSession, AStallCountsItsUnderrunRaisesTheTargetAndTheQueueRefillsWithoutABurst) {
    Card.Drift = 0.002;
    int highestAfter = 0, lowestLater = 1000, framesInTheSecondAfter = 0, counted = 0;
    SoundStats stats;
    PacingClock::time_point stallEnd{};
    uint32_t raisedTarget = 0;
    Run("game", 3000, [&](int frames) {
        if (frames == 300 && stallEnd == PacingClock::time_point{}) { // a modal box held for 2 s
            Events.Clock += std::chrono::seconds(2);
            stallEnd = Events.Clock;
        }
        if (stallEnd == PacingClock::time_point{} || !Card.Stats(stats)) return;
        highestAfter = std::max(highestAfter, stats.QueuedMilliseconds);
        raisedTarget = std::max(raisedTarget, Card.Queue->Target());
        if (Events.Clock - stallEnd < std::chrono::seconds(1) && frames != counted) {
            counted = frames;
            ++framesInTheSecondAfter;
        }
        if (Events.Clock - stallEnd > std::chrono::seconds(1)) lowestLater = std::min(lowestLater, stats.QueuedMilliseconds);
    });
    EXPECT_EQ(stats.Underruns, 1u);
    EXPECT_EQ(raisedTarget, 11025u * 60 / 1000) << "a step of 20 ms";
    EXPECT_EQ(Card.Queue->Target(), 11025u * 40 / 1000) << "back down after 40 s that held";
    // At most the target's upper bound and a frame; a burst of the stall's 120 frames would fill
    // the queue to its 500 ms.
    EXPECT_LE(highestAfter, 100);
    EXPECT_GE(lowestLater, 10);
    EXPECT_LE(framesInTheSecondAfter, 62) << "frames caught up after the stall"; // 59.9 a second
}

// Every start of sound crossfades in from silence within about 5 ms: the run's start, the end of a
// pause, an unmute, the end of rewind and of fast-forward, and the refill after an underrun.
TEST_F(StreamingSession, EveryStartOfSoundRampsInFromSilence) {
    Session.RewindFrames = 600;
    int last = -1;
    PacingClock::time_point pausedAt{};
    const std::string square = SquareCartridge(testing::TempDir()); // a tone from start to end
    Run(square.c_str(), 330, [&](int) {
        if (Session.Paused() && Events.Clock - pausedAt > std::chrono::milliseconds(200)) Session.TogglePause();
        const int frames = Windows.Repaints; // rewind and fast-forward hand over no sound
        if (frames == last) return;
        last = frames;
        switch (frames) {
        case 40:
            pausedAt = Events.Clock;
            Session.TogglePause();
            break;
        case 80: Session.ToggleMute(); break;
        case 100: Session.ToggleMute(); break;
        case 140: Session.HoldRewind(true); break;
        case 160: Session.HoldRewind(false); break;
        case 200: Session.HoldFastForward(true); break;
        case 210: Session.HoldFastForward(false); break;
        case 260: Events.Clock += std::chrono::milliseconds(500); break; // an underrun
        default: break;
        }
    });
    const int ramp = 11025 * StreamQueue::FadeMilliseconds / 1000;
    constexpr int Lead = 6;
    int starts = 0;
    std::size_t silent = 0;
    bool runStarted = false;
    for (std::size_t i = 0; i < Card.Left.size(); ++i) {
        if (Card.Left[i] == 0) {
            ++silent;
            continue;
        }
        // 10 ms of silence, then sound: it rises along the crossfade, which may have begun on the
        // filter's first zeros up to a half period earlier. The run's start rises from the game's
        // own first level, at which the filter starts at 0.
        if (silent >= 110 && std::exchange(runStarted, true)) {
            ++starts;
            for (int k = 0; k < ramp && i + static_cast<std::size_t>(k) < Card.Left.size(); ++k) {
                ASSERT_LE(std::abs(Card.Left[i + static_cast<std::size_t>(k)]), (k + 1 + Lead) * 29204 / ramp + 1)
                    << "a step at sample " << i + static_cast<std::size_t>(k);
            }
        }
        silent = 0;
    }
    EXPECT_GE(starts, 5);
    EXPECT_EQ(Card.Left, Card.Right);
}

// Ten seconds of a 981.25 Hz square on a card at 11,025 Hz (a ratio near 1) and at 48 kHz: across
// frames no half period breaks (the phase is kept: a half period is 5 or 6 of the console's
// samples) and, once the queue has settled, its pitch is within 0.1 %.
TEST_F(StreamingSession, TheTonesPhaseAndPitchHoldAcrossFrames) {
    const std::string square = SquareCartridge(testing::TempDir());
    for (const uint32_t rate : {11025u, 48000u}) {
        SCOPED_TRACE(rate);
        Card.Rate = rate;
        Card.Left.clear();
        Run(square.c_str(), 780);
        // Crossings of 0 from the fourth second on, interpolated between samples.
        std::vector<double> at;
        for (std::size_t i = 4 * rate; i < Card.Left.size(); ++i) {
            const int a = Card.Left[i - 1], b = Card.Left[i];
            if ((a < 0) != (b < 0)) at.push_back(static_cast<double>(i - 1) + static_cast<double>(-a) / (b - a));
        }
        ASSERT_GT(at.size(), 2000u);
        const double half = rate / (2 * 981.25);
        std::size_t breaks = 0, end = 1;
        for (; end < at.size(); ++end) {
            if (at[end] - at[end - 1] > 4 * half) break; // the run's end glides to silence
            breaks += std::abs(at[end] - at[end - 1] - half) > (0.62 + 1.0 / 3) * rate / 11025;
        }
        EXPECT_EQ(breaks, 0u);
        const double pitch = rate * static_cast<double>(end - 1) / 2 / (at[end - 1] - at[0]);
        EXPECT_NEAR(pitch, 981.25, 981.25 * 0.001);
    }
}

// No game running, no device held: the output is told so at the program's start, at every run's
// end and when a start is given up with no game running, never during a run.
TEST_F(StreamingSession, TheOutputIsIdleWheneverNoGameRuns) {
    Session.StartUp();
    EXPECT_EQ(Card.Idles, 1);
    int idlesDuringTheRun = -1;
    Run("kernel", 30, [&](int frames) {
        if (frames == 10) idlesDuringTheRun = Card.Idles;
    });
    EXPECT_EQ(idlesDuringTheRun, 1);
    EXPECT_EQ(Card.Idles, 2);
    Session.PrepareStart(); // File > Load's dialog, cancelled
    Session.ResumeInterruptedRun();
    EXPECT_EQ(Card.Idles, 3);
}

TEST_F(StreamingSession, TheReportAddsTheQueueTheUnderrunsAndTheSkipsOfTheRun) {
    Session.ReportFps = true;
    SoundStats seen;
    Run("kernel", 120, [&](int frames) {
        if (frames != 100 || !Events.Reports.empty()) return;
        Card.Stats(seen);
        Session.ReportTimerTimer();
    });
    ASSERT_EQ(Events.Reports.size(), 2u);
    EXPECT_EQ(Events.Reports[0].rfind("fps=", 0), 0u);
    EXPECT_EQ(Events.Reports[1], "sound queued_ms=" + std::to_string(seen.QueuedMilliseconds) + " underruns=0 skips=0");
}

} // namespace
