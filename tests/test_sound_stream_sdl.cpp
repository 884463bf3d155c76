// The player's session on real SDL sound through SDL's disk driver, which writes what the card
// would play, paced in real time: the stream carries a tone at about its pitch, counts a stall's
// underruns and refills without a burst, glides to 0 at a pause;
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
#include "sound_cartridges.h"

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

// Channel 1 of what the card played, 16-bit.
std::vector<int> RightChannel(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    std::vector<int> right;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        right.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i + 2]) | static_cast<uint8_t>(bytes[i + 3]) << 8));
    return right;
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
        if (const auto* stream = dynamic_cast<const SdlStreamSound*>(&sound)) {
            Rate = stream->DeviceRate();
            HeldAfterRun = stream->HoldsDevice();
        }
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
    bool HeldAfterRun = true; // the stream held its device once the run had ended
    FakeWindows Screen;
    RealEvents Events;
    FakePads PadsPort;
    FakeSettings SettingsPort;
    PlayerInput Input;
    LiveInput Live{Input.Combined};
};

// Three seconds of the square through the device: what the card played carries the tone in both
// speakers at about its pitch, below -1 dBFS. The disk driver's clock is its sleeps, which a busy
// machine stretches, so the bounds are loose: the tone's phase, its exact pitch and the queue's
// bounds are held on a simulated clock (test_sound_stream.cpp, test_game_session_stream.cpp).
TEST_F(SoundOnDisk, TheStreamCarriesTheToneAtAboutItsPitch) {
    SdlStreamSound sound;
    const std::string folder = DiskFile + ".d";
    std::filesystem::create_directories(folder);
    bool stats = false;
    Run(sound, SquareCartridge(folder), 180, [&](GameSession&, int) {
        SoundStats seen;
        stats |= sound.Stats(seen);
    });
    std::filesystem::remove_all(folder);
    if (!DiskDriver()) GTEST_SKIP() << "SDL audio runs another driver in this process";
    ASSERT_GT(Rate, 0);
    EXPECT_TRUE(stats);
    EXPECT_FALSE(HeldAfterRun) << "no game running: no device held";
    const std::vector<int> left = LeftChannel(DiskFile, true), right = RightChannel(DiskFile);
    EXPECT_EQ(left, right) << "the console's one speaker in both";
    int peak = 0;
    for (int v : left) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, 29204) << "-1 dBFS";
    EXPECT_GT(peak, 3000) << "no tone";
    // Rising crossings of 0 over what was played after the first half second.
    const std::vector<double> crossings = Crossings(left, 0);
    const auto from = static_cast<double>(Rate / 2);
    const auto rising = std::count_if(crossings.begin(), crossings.end(), [&](double at) {
        const auto i = static_cast<std::size_t>(at);
        return at >= from && i + 1 < left.size() && left[i + 1] > left[i];
    });
    ASSERT_FALSE(crossings.empty());
    const double seconds = (crossings.back() - from) / Rate;
    ASSERT_GT(seconds, 1.0);
    EXPECT_NEAR(static_cast<double>(rising) / seconds, 981.25, 981.25 * 0.03);
}

// A 2 s stall (a modal box) during the tone: its underrun is counted, the output glides to 0 and
// stays there, and no burst of the stall's frames fills the queue.
TEST_F(SoundOnDisk, AStallCountsItsUnderrunThenTheQueueRefillsWithoutABurst) {
    SdlStreamSound sound;
    int highestAfter = 0;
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
    });
    if (!DiskDriver()) GTEST_SKIP() << "SDL audio runs another driver in this process";
    const double rate = Rate;
    EXPECT_GE(underruns, 1u);
    EXPECT_LE(highestAfter, 300) << "a burst of frames after the stall"; // 2 s of frames would fill 500 ms
    const std::vector<int> left = LeftChannel(DiskFile, true);
    // The longest silence is the stall's: about 2 s at level 0, entered by a glide.
    std::size_t best = 0, bestEnd = 0, run = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        run = left[i] == 0 ? run + 1 : 0;
        if (run > best) best = run, bestEnd = i;
    }
    EXPECT_GT(best, static_cast<std::size_t>(1.5 * rate));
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
    EXPECT_GE(tone.Breaks, 30u) << "the looping buffer's 49 to 50 breaks in 1.5 s";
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
