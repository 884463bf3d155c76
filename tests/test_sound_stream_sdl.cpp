// The player's session on real SDL sound through SDL's disk driver, which writes what the card
// would play, paced in real time: the stream keeps a tone's phase across frames at its pitch with a
// short queue, counts a stall's underruns and refills without a burst, glides to 0 at a pause;
// the looping buffer still breaks the tone; a missing device is reported once per program run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/machine.h"
#include "tia/audio/sound_output.h"
#include "frontend/input/key_map.h"
#include "frontend/session/game_session.h"
#include "frontend/session/looping_buffer_sound.h"
#include "frontend/display/surface.h"
#include "platform/sdl_sound.h"
#include "platform/sdl_stream_sound.h"
#include "session_fakes.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using session_fakes::FakePads;
using session_fakes::FakeSettings;
using session_fakes::FakeWindows;

// Events on the real clock: a wait sleeps to Timer1's tick in 1 ms steps, noting when the disk
// file grows, so that the card's true rate can be measured.
struct RealEvents : SessionEvents {
    GameSession* Session = nullptr;
    std::function<void()> Script;
    std::string DiskFile;
    bool Timer1On = false, Timer1Single = true;
    milliseconds Interval{0};
    Clock::time_point Due{};
    struct Growth {
        Clock::time_point At;
        long Bytes;
    };
    std::vector<Growth> Grown;

    void ProcessEvents() override { Dispatch(); }
    void WaitForEvents() override {
        const Clock::time_point until = Timer1On ? Due : Clock::now() + milliseconds(1);
        while (Clock::now() < until) {
            std::this_thread::sleep_for(milliseconds(1));
            NoteGrowth();
        }
        if (Timer1On) {
            if (Timer1Single)
                Timer1On = false;
            else
                Due += Interval;
            Session->Timer1Timer();
        }
        Dispatch();
    }
    PacingClock::time_point Now() override { return Clock::now(); }
    void StartTimer1(milliseconds interval, bool singleShot) override {
        Timer1On = true;
        Timer1Single = singleShot;
        Interval = interval;
        Due = Clock::now() + interval;
    }
    void StopTimer1() override { Timer1On = false; }
    bool Timer1Active() const override { return Timer1On; }
    void StartReportTimer() override {}
    void StopReportTimer() override {}
    bool ReportTimerActive() const override { return false; }
    void Report(const std::string&) override {}

    void NoteGrowth() {
        struct stat st{};
        if (DiskFile.empty() || stat(DiskFile.c_str(), &st) != 0) return;
        if (Grown.empty() || Grown.back().Bytes != st.st_size) Grown.push_back({Clock::now(), st.st_size});
    }
    // Bytes per second the card took, from the first growth after `from` to the last.
    double BytesPerSecond(Clock::time_point from) const {
        const auto first = std::find_if(Grown.begin(), Grown.end(), [from](const Growth& g) { return g.At >= from; });
        if (first == Grown.end() || first == Grown.end() - 1) return 0;
        return static_cast<double>(Grown.back().Bytes - first->Bytes) /
               std::chrono::duration<double>(Grown.back().At - first->At).count();
    }

private:
    void Dispatch() {
        if (const auto script = Script) script();
    }
};

// Channel 0 of what the card played, as levels.
std::vector<int> LeftChannel(const std::string& path, bool sixteenBit) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<int> left;
    const std::size_t frame = sixteenBit ? 4 : 2;
    for (std::size_t i = 0; i + frame <= bytes.size(); i += frame)
        left.push_back(sixteenBit ? static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8)
                                  : static_cast<int8_t>(bytes[i]));
    return left;
}

// Where the signal crosses `threshold`, interpolated between samples.
std::vector<double> Crossings(const std::vector<int>& left, int threshold) {
    std::vector<double> at;
    for (std::size_t i = 1; i < left.size(); ++i) {
        const int a = left[i - 1], b = left[i];
        if ((a < threshold) != (b < threshold)) at.push_back(static_cast<double>(i - 1) + double(threshold - a) / (b - a));
    }
    return at;
}

// The 981.25 Hz square's half period in samples at the card's rate.
double HalfPeriod(double rate) { return rate / (2 * 981.25); }

struct Tone {
    std::size_t Breaks = 0;        // half periods more than a third of a sample off
    std::size_t LongestRun = 0;    // half periods in the longest run without a break
    double MeanHalf = 0;           // over that run
};

Tone Measure(const std::vector<double>& crossings, double half) {
    Tone tone;
    std::size_t runStart = 0;
    for (std::size_t k = 1; k <= crossings.size(); ++k) {
        const bool broken = k == crossings.size() || std::abs(crossings[k] - crossings[k - 1] - half) > 0.5 + 1.0 / 3;
        if (!broken) continue;
        if (k < crossings.size()) ++tone.Breaks;
        if (k - 1 - runStart > tone.LongestRun) {
            tone.LongestRun = k - 1 - runStart;
            tone.MeanHalf = (crossings[k - 1] - crossings[runStart]) / static_cast<double>(tone.LongestRun);
        }
        runStart = k;
    }
    return tone;
}

class SoundOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        QuitSdlAudio(); // the driver this test's environment names, not one an earlier test chose
        char path[] = "/tmp/tenbrook-stream-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        DiskFile = path;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path, 1);
        ClearMachineForTesting();
        Events.DiskFile = DiskFile;
    }
    void TearDown() override {
        SetSoundDeviceFactory(nullptr);
        QuitSdlAudio();
        unlink(DiskFile.c_str());
    }

    // Runs `frames` frames of one of our cartridges, calling perFrame after each.
    void Run(SessionSound& sound, const std::string& path, int frames, const std::function<void(GameSession&, int)>& perFrame = {}) {
        // A start moves into the cartridge's folder, which the test may remove afterwards.
        struct WorkingDirectoryKept {
            std::filesystem::path Previous = std::filesystem::current_path();
            ~WorkingDirectoryKept() { std::filesystem::current_path(Previous); }
        } kept;
        GameSession session(SessionPorts{Screen, Events, sound, PadsPort, SettingsPort}, Live);
        Events.Session = &session;
        session.StartUp();
        const int before = Screen.Repaints;
        Events.Script = [&] {
            if (perFrame) perFrame(session, Screen.Repaints - before);
            if (Screen.Repaints - before >= frames) session.RequestStop();
        };
        GameStart start;
        start.Directory = path.substr(0, path.rfind('/'));
        start.FileName = path.substr(path.rfind('/') + 1);
        start.Path = path;
        session.PrepareStart();
        ASSERT_TRUE(session.StartGame(start));
        std::this_thread::sleep_for(milliseconds(100)); // the glide to 0 and some silence reach the file
        if (const auto* stream = dynamic_cast<const SdlStreamSound*>(&sound)) Rate = stream->DeviceRate();
        session.ShutDown();
        Events.Script = nullptr;
    }
    static std::string Ours(const char* name) { return std::string(TENBROOK_CARTRIDGE_DIR "/") + name + ".bin"; }
    bool DiskDriver() const {
        const char* driver = SDL_GetCurrentAudioDriver();
        return driver && std::string(driver) == "disk";
    }

    std::string DiskFile;
    double Rate = 0; // the stream's card rate
    FakeWindows Screen;
    RealEvents Events;
    FakePads PadsPort;
    FakeSettings SettingsPort;
    PlayerInput Input;
    LiveInput Live{Input.Combined};
};

// Ten seconds of the sound cartridge: the first 128 frames play the 981.25 Hz square on channel 0.
// A cartridge that sets the sound cartridge's first tone (AUDC0 4, AUDF0 15, AUDV0 15: a 981.25 Hz
// square) and then draws 200-line frames for ever.
std::string SquareCartridge(const std::string& folder) {
    std::string image(4096, '\0');
    const uint8_t code[] = {
        0xA9, 0x04, 0x85, 0x15,       // lda #4, sta AUDC0
        0xA9, 0x0F, 0x85, 0x17,       // lda #15, sta AUDF0
        0x85, 0x19,                   // sta AUDV0
        0xA9, 0x02, 0x85, 0x00,       // F00A: lda #2, sta VSYNC: the frame ends here
        0xA2, 0xC8,                   // ldx #200
        0x85, 0x02, 0xCA, 0xD0, 0xFB, // sta WSYNC, dex, bne
        0x4C, 0x0A, 0xF0,             // jmp $F00A
    };
    std::copy(std::begin(code), std::end(code), image.begin());
    image[0xFFC] = 0x00; // reset vector $F000
    image[0xFFD] = static_cast<char>(0xF0);
    const std::string path = folder + "/square.bin";
    std::ofstream(path, std::ios::binary) << image;
    return path;
}

// Ten seconds of the square: no break and no gap from its start to the run's end, its pitch within
// 0.1 % (half periods in the file over the real time the card took to play them, with the queue's
// change over that time), the queue between 10 and 100 ms after the first second, no underrun.
TEST_F(SoundOnDisk, TheStreamKeepsTheTonesPhaseAndPitchWithAShortQueue) {
    SdlStreamSound sound;
    int lowest = 1000, highest = 0;
    uint32_t underruns = 0;
    const Clock::time_point begun = Clock::now();
    Clock::time_point stopped{};
    const std::string folder = DiskFile + ".d";
    std::filesystem::create_directories(folder);
    struct Fill {
        Clock::time_point At;
        int Milliseconds;
    };
    std::vector<Fill> fills;
    Run(sound, SquareCartridge(folder), 780, [&](GameSession& session, int frame) {
        if (session.StopRequested() && stopped == Clock::time_point{}) stopped = Clock::now();
        SoundStats stats;
        if (Clock::now() - begun < std::chrono::seconds(1) || !sound.Stats(stats)) return;
        fills.push_back({Clock::now(), stats.QueuedMilliseconds});
        lowest = std::min(lowest, stats.QueuedMilliseconds);
        highest = std::max(highest, stats.QueuedMilliseconds);
        underruns = stats.Underruns;
        if (frame >= 780 && stopped == Clock::time_point{}) stopped = Clock::now();
    });
    std::filesystem::remove_all(folder);
    if (!DiskDriver()) GTEST_SKIP() << "SDL audio runs another driver in this process";
    ASSERT_GT(Rate, 0);
    const std::vector<int> left = LeftChannel(DiskFile, true);
    const std::vector<double> crossings = Crossings(left, 120 * 256 / 2);
    const Tone tone = Measure(crossings, HalfPeriod(Rate));
    EXPECT_LE(tone.Breaks, 1u) << "only where the run's end glides to 0";
    EXPECT_GE(static_cast<double>(tone.LongestRun), 9.5 * 2 * 981.25);

    // From 4 s on, when the queue has settled, to the last growth before the stop.
    const auto from = std::find_if(Events.Grown.begin(), Events.Grown.end(),
                                   [&](const RealEvents::Growth& g) { return g.At >= begun + std::chrono::seconds(4); });
    auto to = std::find_if(Events.Grown.begin(), Events.Grown.end(), [&](const RealEvents::Growth& g) { return g.At >= stopped; });
    ASSERT_NE(from, Events.Grown.end());
    ASSERT_GT(to - from, 2);
    --to;
    const double first = static_cast<double>(from->Bytes / 4), last = static_cast<double>(to->Bytes / 4);
    const auto halves = std::count_if(crossings.begin(), crossings.end(), [&](double at) { return at >= first && at < last; });
    const double seconds = std::chrono::duration<double>(to->At - from->At).count();
    const double heard = static_cast<double>(halves) / 2 / seconds;
    const double nominal = Rate * static_cast<double>(halves) / 2 / (last - first);
    const double played = (last - first) / seconds;
    // What the stream carries: the frames made the played samples and the queue's change over the
    // window (its fill averaged over a quarter second at each end, as it jumps by a card buffer),
    // so that the rate control's following of the disk driver's wandering clock does not count.
    const auto meanFill = [&](Clock::time_point at) {
        double sum = 0;
        int n = 0;
        for (const Fill& f : fills)
            if (f.At > at - milliseconds(125) && f.At < at + milliseconds(125)) sum += f.Milliseconds, ++n;
        return n ? sum / n : 0.0;
    };
    const double queueChange = (meanFill(to->At) - meanFill(from->At)) * Rate / 1000;
    const double carried = heard * (last - first + queueChange) / (last - first);
    std::printf("queue %d..%d ms, underruns %u; pitch %.3f Hz carried, %.3f Hz as heard, %.3f Hz at the nominal "
                "%.0f Hz, the card playing %.1f frames/s\n",
                lowest, highest, underruns, carried, heard, nominal, Rate, played);
    // The disk driver's clock is its sleeps: on a loaded machine it may run further off than the
    // 0.5 % the rate control corrects, and then the queue must drift.
    if (std::abs(played / Rate - 1) > 0.0045)
        GTEST_SKIP() << "the disk driver played " << 100 * (played / Rate - 1) << " % off its rate";
    EXPECT_NEAR(carried, 981.25, 981.25 * 0.001) << "heard " << heard << " Hz, at the card's nominal rate " << nominal << " Hz";
    EXPECT_GE(lowest, 10);
    EXPECT_LE(highest, 100);
    EXPECT_EQ(underruns, 0u);
}

// A 2 s stall (a modal box) during the tone: its underrun is counted once, the output glides to 0
// and stays there, and the queue comes back to its target at the frames' own pace.
TEST_F(SoundOnDisk, AStallCountsItsUnderrunThenTheQueueRefillsWithoutABurst) {
    SdlStreamSound sound;
    int highestAfter = 0, lastQueued = 0;
    uint32_t underruns = 0;
    Run(sound, Ours("sound"), 300, [&](GameSession&, int frame) {
        static int stalledAt = 0;
        if (frame == 60 && stalledAt == 0) {
            stalledAt = frame;
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
        SoundStats stats;
        if (!sound.Stats(stats)) return;
        underruns = stats.Underruns;
        if (frame > 62) highestAfter = std::max(highestAfter, stats.QueuedMilliseconds);
        lastQueued = stats.QueuedMilliseconds;
    });
    if (!DiskDriver()) GTEST_SKIP() << "SDL audio runs another driver in this process";
    const double rate = Rate;
    EXPECT_LE(highestAfter, 200) << "a burst of frames after the stall"; // 2 s of frames would fill 500 ms
    const double played = Events.BytesPerSecond(Clock::now() - std::chrono::seconds(3)) / 4;
    if (std::abs(played / rate - 1) <= 0.0045) { // as above: a loaded machine's disk driver
        EXPECT_EQ(underruns, 1u);
        EXPECT_LE(highestAfter, 100);
        EXPECT_GE(lastQueued, 10);
    } else {
        EXPECT_GE(underruns, 1u);
    }
    const std::vector<int> left = LeftChannel(DiskFile, true);
    // The longest silence is the stall's: about 2 s at level 0, entered by a glide.
    std::size_t best = 0, bestEnd = 0, run = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        run = left[i] == 0 ? run + 1 : 0;
        if (run > best) best = run, bestEnd = i;
    }
    EXPECT_GT(best, static_cast<std::size_t>(1.8 * rate));
    const std::size_t silenceStart = bestEnd + 1 - best;
    ASSERT_GT(silenceStart, 0u);
    const int step = static_cast<int>(32768 * 1000 / (rate * StreamQueue::FadeMilliseconds)) + 1;
    EXPECT_LE(std::abs(left[silenceStart - 1]), step) << "a step to silence: a click";
}

// A pause, a mute and the run's end glide the stream to level 0; the run starts from silence.
TEST_F(SoundOnDisk, PauseMuteAndTheRunsEndGlideTheStreamToZero) {
    SdlStreamSound sound;
    Clock::time_point pausedAt{};
    bool resumed = false;
    int muted = 0;
    Run(sound, Ours("sound"), 120, [&](GameSession& session, int frame) {
        if (frame == 40 && pausedAt == Clock::time_point{}) {
            pausedAt = Clock::now();
            session.TogglePause();
        } else if (session.Paused() && !resumed && Clock::now() - pausedAt > milliseconds(300)) {
            resumed = true;
            session.TogglePause();
        } else if ((frame == 80 && muted == 0) || (frame == 95 && muted == 1)) {
            ++muted;
            session.ToggleMute(); // the game goes on silently for 15 frames
        }
    });
    EXPECT_TRUE(resumed);
    EXPECT_EQ(muted, 2);
    if (!DiskDriver()) GTEST_SKIP() << "SDL audio runs another driver in this process";
    const double rate = Rate;
    const int step = static_cast<int>(32768 * 1000 / (rate * StreamQueue::FadeMilliseconds)) + 1;
    const std::vector<int> left = LeftChannel(DiskFile, true);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.front(), 0);
    EXPECT_EQ(left.back(), 0);
    // Every entry into a silence of 20 ms or more comes by a glide, not a step.
    int silences = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        run = left[i] == 0 ? run + 1 : 0;
        if (run != static_cast<std::size_t>(0.02 * rate)) continue;
        const std::size_t start = i + 1 - run;
        if (start == 0) continue; // the silence before the game
        ++silences;
        EXPECT_LE(std::abs(left[start - 1]), step) << "a step to silence, a click, at sample " << start;
    }
    EXPECT_GE(silences, 3); // the pause, the mute and the end
}

// The looping buffer as before: each frame overwrites what was not yet played, so the tone breaks.
TEST_F(SoundOnDisk, TheLoopingBufferStillBreaksTheTone) {
    SetSoundDeviceFactory(CreateSdlSoundDevice);
    LoopingBufferSound sound;
    Run(sound, Ours("sound"), 125);
    if (!DiskDriver()) GTEST_SKIP() << "SDL audio runs another driver in this process";
    const std::vector<int> left = LeftChannel(DiskFile, false);
    const Tone tone = Measure(Crossings(left, 60), HalfPeriod(11025));
    EXPECT_GE(tone.Breaks, 30u) << "the design's 49 to 50 breaks in 1.5 s";
    std::printf("looping buffer: %zu breaks in %.2f s\n", tone.Breaks, static_cast<double>(left.size()) / 11025);
}

// No device: in stream mode the message comes once per program run and the games run silently;
// the looping buffer keeps its message at every start.
TEST_F(SoundOnDisk, WithoutADeviceTheStreamSaysSoOncePerProgramRun) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    SdlStreamSound stream;
    for (int start = 0; start < 3; ++start) Run(stream, Ours("kernel"), 3);
    EXPECT_EQ(Screen.Messages, std::vector<std::string>{"Unable to create DirectSound objectQ"});
    EXPECT_EQ(Screen.Repaints, 3 * 3);

    Screen.Messages.clear();
    SetSoundDeviceFactory(CreateSdlSoundDevice);
    LoopingBufferSound loop;
    for (int start = 0; start < 3; ++start) Run(loop, Ours("kernel"), 3);
    EXPECT_GE(Screen.Messages.size(), 3u);
    for (const std::string& message : Screen.Messages) EXPECT_EQ(message, "Unable to create DirectSound objectQ");
}

} // namespace
