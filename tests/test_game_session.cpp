// The game session's rules with fake windows, events, sound, pads and settings: starts and
// takeovers, pause, mute, pacing, reports and failed starts, without any window toolkit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "tenbrook/console_state.h"
#include "core/machine.h"
#include "frontend/session/game_session.h"
#include "frontend/input/key_map.h"
#include "frontend/display/surface.h"
#include "session_fakes.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using namespace session_fakes;

// Stands in for the sound output and only counts calls. Submits also serves as the fixture's frame
// counter, which works because the session submits while muted and after a failed Create too;
// rewound and fast-forwarded frames submit nothing.
struct FakeSound : SessionSound {
    int Creates = 0, Plays = 0, Stops = 0, Submits = 0, Releases = 0;
    bool Playing = false, Fails = false;
    SoundCreated Create() override {
        ++Creates;
        Playing = false;
        // The second field is the reason and stays null on success. With Fails set the session
        // must go on without sound instead of refusing the start.
        return {!Fails, Fails ? "no sound" : nullptr};
    }
    void Play() override {
        ++Plays;
        Playing = true;
    }
    void Stop() override {
        ++Stops;
        Playing = false;
    }
    const char* Submit(std::span<const uint8_t> samples) override {
        // Two bytes per sample, and a fixed number of samples whatever the frame's line count: the
        // session under test runs with looping-buffer frames, not with a stream's varying ones.
        EXPECT_EQ(samples.size(), 2u * Console::SamplesPerFrame);
        ++Submits;
        // Null reports success; a string would be an error text.
        return nullptr;
    }
    // Counted but checked by no test here.
    void Release() override { ++Releases; }
};

// Wires a real session to fakes and gives each test a folder of its own. StartGame blocks until
// the run ends, so a test first installs a script with When, StopAfter or Steps; the fake events
// call it at each dispatch, and it presses keys, checks and finally requests the stop. Without a
// script that stops the run, StartGame would not return.
class GameSessionRules : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        // The events need the session to call back into while its loop waits on them. Replacing
        // Events wholesale loses this pointer, so it must then be set again.
        Events.Session = &Session;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test name and process id together keep tests that run in parallel processes out of each
        // other's folders; remove_all then clears what an earlier process with the same id may
        // have left.
        Dir = fs::path(::testing::TempDir()) / ("tenbrook-session-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir / "elsewhere");
        // A start moves the process into the game's folder, so the old one is kept for TearDown.
        PreviousDir = fs::current_path();
    }
    void TearDown() override {
        // Leaves first, because the process may still stand in a folder under Dir that is about to
        // be deleted.
        fs::current_path(PreviousDir);
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed cleanup cannot fail a test
        // that passed.
        fs::remove_all(Dir, ignored);
    }

    // Describes a start from the catalogue: CaptionBeforeLoad keeps its default, so the window
    // takes the caption only once the load has succeeded.
    static GameStart OurCartridge(const char* name, const char* caption) {
        GameStart start;
        start.Directory = TENBROOK_CARTRIDGE_DIR;
        start.FileName = std::string(name) + ".bin";
        start.Caption = caption;
        start.Path = std::string(TENBROOK_CARTRIDGE_DIR "/") + start.FileName;
        return start;
    }
    // A file beside no cartridge of ours, named and loaded as File > Load would.
    GameStart ChosenFile(const char* name, std::size_t bytes) {
        const fs::path path = Dir / "elsewhere" / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. A size of 0 still creates an empty file; a test that wants a missing one
        // must delete it.
        std::ofstream(path, std::ios::binary) << std::string(bytes, '\xEA');
        GameStart start;
        start.Directory = path.parent_path().string();
        start.FileName = name;
        start.Caption = name;
        start.CaptionBeforeLoad = true;
        start.Path = path.string();
        return start;
    }
    // Counts submitted sound buffers over the whole test and is not reset between runs. After a
    // run of 120 frames StopAfter(10) is already satisfied, so the next run stops at its first
    // dispatch; use Frames() + n for n further frames.
    int Frames() const { return Sound.Submits; }
    // Runs action once, at the first dispatch where condition holds.
    void When(std::function<bool()> condition, std::function<void()> action) {
        // Condition and action are copied into the script, since it outlives this call. There is
        // one script at a time: a new When, StopAfter or Steps replaces the one before.
        Events.Script = [this, condition, action] {
            if (!condition()) return;
            // Cleared before the action runs, because the action often installs the next script;
            // clearing afterwards would erase that one and the run would never be stopped.
            Events.Script = nullptr;
            action();
        };
    }
    // Ends the run once frames have run in all.
    void StopAfter(int frames) { When([this, frames] { return Frames() >= frames; }, [this] { Session.RequestStop(); }); }

    FakeWindows Windows;
    FakeEvents Events;
    FakeSound Sound;
    FakePads Pads;
    FakeSettings Settings;
    PlayerInput Input;
    LiveInput Live{Input.Combined};
    // Declared after the fakes and Live because it is built from references to them; members are
    // constructed in this order and destroyed in reverse, so the session goes first.
    GameSession Session{SessionPorts{Windows, Events, Sound, Pads, Settings}, Live};
    fs::path Dir, PreviousDir;
};

TEST_F(GameSessionRules, AStartRunsFramesUntilAStopThenEndsTheRun) {
    StopAfter(5);
    // Returns only after the scripted stop, so everything below looks at the finished run.
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    EXPECT_FALSE(Session.Running());
    EXPECT_EQ(Frames(), 5);
    EXPECT_EQ(Pads.Polls, 5);
    EXPECT_EQ(Windows.Repaints, 5);
    EXPECT_EQ(Windows.Stretches, 6); // once before the run, then every frame
    // The caption plays no part in the path, hence the empty one.
    EXPECT_EQ(Windows.Loaded, std::vector<std::string>{OurCartridge("kernel", "").Path});
    EXPECT_EQ(Windows.Caption(), "Kernel");
    EXPECT_EQ(Windows.Shows, 1); // by the loader
    EXPECT_EQ(Windows.Focus, 1); // by the run start
    EXPECT_EQ(Windows.Closes, 1);
    EXPECT_EQ(Sound.Plays, 1);
    EXPECT_FALSE(Sound.Playing);
    EXPECT_EQ(Session.RunStarts(), 1u);
    // The folder of the game stays current after its run.
    EXPECT_EQ(fs::current_path(), fs::path(TENBROOK_CARTRIDGE_DIR));
    EXPECT_TRUE(Windows.Messages.empty());
}

TEST_F(GameSessionRules, ConsolePacingKeepsTheConsolesTimeLineAndTheOldPacingTicksEvery11ms) {
    // kernel.bin draws 262-line frames; every frame waits for its deadline.
    constexpr int FramesRun = 120;
    StopAfter(FramesRun);
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    // 120 frames of 16,688,154 ns, about 2.003 s on the fake clock, which starts at zero and so
    // costs no real waiting.
    const auto expected = FramesRun * FrameDuration(262);
    // One frame of slack below, because the stop comes as soon as the last frame is submitted and
    // its own deadline need not be waited out.
    EXPECT_GE(Events.Clock.time_since_epoch(), expected - FrameDuration(262));
    EXPECT_LE(Events.Clock.time_since_epoch(), expected + milliseconds(1));
    EXPECT_GE(Events.Ticks, FramesRun - 1);

    // Puts clock, counts and script back to their start. The assignment keeps the object in place,
    // so the session's reference to it stays valid, but the pointer back to the session has to be
    // restored before the next start.
    Events = FakeEvents{};
    Events.Session = &Session;
    Session.Pacing = PacingMode::Timer11ms;
    StopAfter(10);
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    // One start for the whole run and not single-shot: the old pacing uses a repeating timer
    // instead of arming one for each deadline.
    EXPECT_EQ(Events.Timer1Starts, 1);
    EXPECT_FALSE(Events.Timer1Single);
    EXPECT_EQ(Events.Timer1Interval, GameSession::Timer1Interval);
}

TEST_F(GameSessionRules, PauseStopsFramesAndSoundAndMarksTheCaptionUntilItEnds) {
    int framesWhenPaused = -1, pausedDispatches = 0;
    When([this] { return Frames() >= 3; }, [&] {
        Session.TogglePause();
        framesWhenPaused = Frames();
        EXPECT_FALSE(Sound.Playing);
        EXPECT_EQ(Windows.Caption(), "Kernel (paused)");
        // Replaces the one-shot script with one that runs at every dispatch. The first 19 calls
        // only count; the 20th checks that no frame ran, resumes, and lets StopAfter take over,
        // which is why the count ends at exactly 20. The locals captured by reference outlive the
        // script's use because StartGame is still on the stack.
        Events.Script = [&] {
            if (++pausedDispatches < 20) return;
            EXPECT_EQ(Frames(), framesWhenPaused); // the picture stays, nothing runs
            Session.TogglePause();
            EXPECT_EQ(Windows.Caption(), "Kernel");
            StopAfter(framesWhenPaused + 3);
        };
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    EXPECT_EQ(pausedDispatches, 20);
    EXPECT_EQ(Sound.Plays, 2); // at the start and at the resume
    EXPECT_FALSE(Session.Paused());
    // A toggle without a run must leave nothing behind that would pause the next game.
    Session.TogglePause(); // no run: nothing to pause
    EXPECT_FALSE(Session.Paused());
}

TEST_F(GameSessionRules, MuteSilencesTheGameKeepsItInTheSettingsAndMarksTheCaption) {
    When([this] { return Frames() >= 3; }, [this] {
        Session.ToggleMute();
        EXPECT_FALSE(Sound.Playing);
        EXPECT_TRUE(Settings.Muted);
        EXPECT_EQ(Windows.Caption(), "Kernel (muted)");
        // Copied into the inner condition, because that is evaluated at later dispatches, when
        // this action and its local are gone.
        const int frames = Frames();
        When([this, frames] { return Frames() >= frames + 3; }, [this] { // the game goes on
            Session.ToggleMute();
            EXPECT_TRUE(Sound.Playing);
            EXPECT_EQ(Windows.Caption(), "Kernel");
            Session.RequestStop();
        });
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    // One write for each toggle, so the setting is kept at once and not at the end of the run.
    EXPECT_EQ(Settings.Writes, 2);

    // Set directly in the fake settings, so only StartUp can bring it into the session. Toggling
    // would have set the session's own flag and proved nothing about reading it.
    Settings.Muted = true; // as a start of the player with mute kept
    Session.StartUp();
    EXPECT_TRUE(Session.Muted());
    StopAfter(2);
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    EXPECT_EQ(Sound.Plays, 2); // the first run's start and its unmute; none while muted
    // The entry before the last is taken because one more caption follows the marked one.
    EXPECT_EQ(Windows.Captions[Windows.Captions.size() - 2], "Kernel (muted)");
}

TEST_F(GameSessionRules, AGameStartedDuringARunTakesOverTheSameLoopAndOneStopEndsIt) {
    bool returnedAtOnce = false;
    When([this] { return Frames() >= 3; }, [&] {
        // Called from inside the running loop. It has to return at once and leave the new game to
        // the outer loop; a nested loop would reach the next line only after a stop.
        EXPECT_TRUE(Session.StartGame(OurCartridge("game", "Orchard")));
        returnedAtOnce = true;
        EXPECT_TRUE(Session.Running());
        StopAfter(Frames() + 5);
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    EXPECT_TRUE(returnedAtOnce);
    // Two run starts but one window close below: the second game is a new run without a second
    // end.
    EXPECT_EQ(Session.RunStarts(), 2u);
    EXPECT_EQ(Windows.Caption(), "Orchard");
    EXPECT_EQ(Windows.Closes, 1);
    EXPECT_FALSE(Session.Running());
}

TEST_F(GameSessionRules, AFileRefusedDuringARunLeavesThatGameExactlyAsItWas) {
    const struct {
        const char* Name;
        std::size_t Bytes;
        const char* Message;
    } refusals[] = {{"bad.bin", 1000, "Unsupported ROM size!"}, {"gone.bin", 0, "File not found!"}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.Name);
        // Drops the messages and loads of the previous pass, so that the checks for one message
        // and one load hold for each refusal by itself.
        Windows.Forget();
        GameStart bad = ChosenFile(refusal.Name, refusal.Bytes);
        // ChosenFile has just made an empty file; deleting it gives the missing-file case instead
        // of a wrong size.
        if (refusal.Bytes == 0) fs::remove(bad.Path);
        When([this] { return Frames() >= 3; }, [&] {
            // Taken afresh because the frame count carries over into the second pass, where the
            // condition above holds from the first dispatch.
            const int frames = Frames();
            EXPECT_FALSE(Session.StartGame(bad));
            EXPECT_EQ(Windows.Messages, std::vector<std::string>{refusal.Message});
            // The chosen file asks for its caption before the load, yet during a run nothing may
            // change until the load has succeeded: caption, folder, sound and timer all still
            // belong to the running game.
            EXPECT_EQ(Windows.Caption(), "Kernel");
            EXPECT_EQ(fs::current_path(), fs::path(TENBROOK_CARTRIDGE_DIR));
            EXPECT_TRUE(Sound.Playing);
            EXPECT_TRUE(Events.Timer1On);
            StopAfter(frames + 5); // and it runs on
        });
        const int startsBefore = static_cast<int>(Session.RunStarts());
        ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
        // Only the good start counts; the refused one adds no run.
        EXPECT_EQ(static_cast<int>(Session.RunStarts()), startsBefore + 1);
        EXPECT_EQ(Windows.Loaded.size(), 1u);
    }
}

TEST_F(GameSessionRules, ARefusedFileWithNoGameRunningKeepsTheOrderOfAnIdleStart) {
    // File > Load names the window and moves to the file's folder before it loads.
    const GameStart bad = ChosenFile("bad.bin", 1000);
    // Nothing needs a script here, since a refused start with no game running never enters the
    // loop.
    EXPECT_FALSE(Session.StartGame(bad));
    EXPECT_EQ(Windows.Caption(), "bad.bin");
    EXPECT_EQ(fs::current_path(), fs::path(bad.Directory));
    EXPECT_EQ(Windows.Messages, std::vector<std::string>{"Unsupported ROM size!"});
    EXPECT_EQ(Frames(), 0);
    // The catalogue names it only after a load.
    GameStart missing = OurCartridge("nothere", "Nothing");
    EXPECT_FALSE(Session.StartGame(missing));
    // Still the name left by the file refused before.
    EXPECT_EQ(Windows.Caption(), "bad.bin");
    EXPECT_EQ(Session.RunStarts(), 0u);
    // Each load stopped the sound and Timer1 before it touched the file; no window was shown.
    EXPECT_EQ(Sound.Stops, 2);
    EXPECT_FALSE(Events.Timer1On);
    EXPECT_EQ(Windows.Shows, 0);
}

TEST_F(GameSessionRules, ReportsFramesPerSecondOncePerReportTick) {
    Session.ReportFps = true;
    std::string expected;
    When([this] { return Frames() >= 60; }, [&] {
        EXPECT_TRUE(Events.Reporting);
        // The run began at the clock's zero: the frames so far over the console time they took.
        const double seconds = std::chrono::duration<double>(Events.Clock.time_since_epoch()).count();
        char line[32];
        std::snprintf(line, sizeof line, "fps=%.1f", Frames() / seconds);
        // Computed from the same frame count and clock reading that the handler called next will
        // see, so the two strings can be compared exactly.
        expected = line;
        Session.ReportTimerTimer();
        Session.RequestStop();
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    EXPECT_EQ(Events.Reports, std::vector<std::string>{expected});
    // These compare text, which orders like the numbers only because the prefix and the two digits
    // before the point match in length. At the 60th frame between 59 and 60 periods have passed,
    // so the rate lies between 60 / 1.0013 = 59.9 and 60 / 0.9846 = 60.9.
    EXPECT_GE(expected, "fps=59.9"); // about the console's rate
    EXPECT_LE(expected, "fps=62.0");
    EXPECT_FALSE(Events.Reporting);
}

TEST_F(GameSessionRules, WithoutASoundOutputTheGameRunsSilentlyAtTheSamePace) {
    Sound.Fails = true;
    StopAfter(3);
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    EXPECT_FALSE(Session.SoundAvailable());
    EXPECT_EQ(Sound.Plays, 0);
    // Submits go on although Create failed, so frames can still be counted here.
    EXPECT_EQ(Frames(), 3);
}

TEST_F(GameSessionRules, EachRunStartsFromTheResetConsolesInputs) {
    When([this] { return Frames() >= 2; }, [this] {
        Input.Keys.ApplyKeyDown(VirtualKey::F3); // colour switch to black and white
        Session.RequestStop();
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    // The switch is still thrown after the run: the end of a run resets nothing, so the default
    // inputs found below come from the next start. In 0x37 bit 3 is clear, which is black and
    // white on SWCHB.
    EXPECT_EQ(Input.Combined.Current().Swchb, 0x37);
    StopAfter(1);
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    EXPECT_EQ(Input.Combined.Current(), ConsoleInputs{});
}

// Save states, rewind, fast-forward and recordings: the session's keys act through these calls.
class GameSessionTime : public GameSessionRules {
protected:
    void SetUp() override {
        // Must come first, because it sets Dir.
        GameSessionRules::SetUp();
        // Keeps saved states inside the test's folder and away from the player's real ones.
        Session.DataFolder = Dir / "data";
    }
    // Runs action at the start of frame `frame` (the dispatch after frame - 1 frames were shown),
    // then goes on with the next step; the run ends after the last.
    struct Step {
        // Counted in frames shown, not in frames run: a fast-forwarded picture counts once however
        // many frames it covers, and a rewound one counts as well.
        int Frame;
        std::function<void()> Action;
    };
    // Uses Repaints rather than Frames(), since rewind and fast-forward submit no sound and would
    // stall the other counter. Steps are taken in list order, and all that are due run in the same
    // dispatch. Next is not reset here, so a second list in one test needs Next = 0 first.
    void Steps(std::vector<Step> steps) {
        Script = std::move(steps);
        Events.Script = [this] {
            while (Next < Script.size() && Windows.Repaints >= Script[Next].Frame - 1) Script[Next++].Action();
        };
    }
    std::vector<Step> Script;
    std::size_t Next = 0;
};

TEST_F(GameSessionTime, SlotsSaveAndLoadWithTheirNotes) {
    std::vector<uint8_t> saved;
    const fs::path folder = Dir / "data" / "Tenbrook" / "states";
    Steps({
        {10, [&] { Session.SaveStateSlot(); saved = Console::SaveState(); }},
        {11, [&] { EXPECT_EQ(Windows.Note(), "State 1 saved"); }},
        {20, [&] { Session.NextSlot(); EXPECT_EQ(Windows.Note(), "Slot 2"); }},
        {21, [&] { Session.LoadStateSlot(); EXPECT_EQ(Windows.Note(), "No state in slot 2"); }},
        {22, [&] {
             Session.PreviousSlot();
             EXPECT_EQ(Windows.Note(), "Slot 1");
             Session.LoadStateSlot();
             EXPECT_EQ(Windows.Note(), "State 1 loaded");
             // The step at frame 10 took its copy right after the slot was saved, with no frame
             // between, so the loaded machine must match it byte for byte.
             EXPECT_EQ(Console::SaveState(), saved);
         }},
        {23, [&] {
             Session.PreviousSlot();
             // Going back from slot 1 wraps to slot 9.
             EXPECT_EQ(Session.Slot(), 9);
             // Overwrites the slot's file with something unreadable. The folder already exists
             // because slot 1 was saved into it.
             std::ofstream(Session.SlotPath(9), std::ios::binary) << "not a state";
             const std::vector<uint8_t> before = Console::SaveState();
             Session.LoadStateSlot();
             ASSERT_EQ(Windows.Messages.size(), 1u);
             EXPECT_NE(Windows.Messages[0].find("not a Tenbrook state"), std::string::npos) << Windows.Messages[0];
             EXPECT_EQ(Console::SaveState(), before); // the game goes on untouched
             // Nine steps forward go once round all nine slots and end where they began.
             for (int i = 0; i < 9; ++i) Session.NextSlot();
             EXPECT_EQ(Session.Slot(), 9);
         }},
        {30, [&] { Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    // The step for frame 30 runs after 29 pictures and stops the run there.
    EXPECT_EQ(Windows.Repaints, 29);
    // kernel.bin-HASH/slot-1.state, HASH the first 8 digits of the cartridge's SHA-256
    const std::string name = "kernel.bin-" + HexOf(LoadedCartridge().Hash).substr(0, 8);
    EXPECT_EQ(Session.SlotPath(1), folder / name / "slot-1.state");
    EXPECT_TRUE(fs::exists(folder / name / "slot-1.state"));
}

TEST_F(GameSessionTime, AFailedSaveShowsWhyAndTheGameGoesOn) {
    std::ofstream(Dir / "file") << "";
    // A plain file in the place of the folder makes every attempt to create the states folder
    // fail.
    Session.DataFolder = Dir / "file"; // no folder can be made under a file
    Steps({{5, [&] { Session.SaveStateSlot(); }}, {40, [&] { Session.RequestStop(); }}});
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    ASSERT_EQ(Windows.Messages.size(), 1u);
    // Only the start is compared, as the rest names a path that differs from run to run.
    EXPECT_EQ(Windows.Messages[0].rfind("State 1 was not saved: cannot write ", 0), 0u) << Windows.Messages[0];
    // The failure came at frame 5, so 39 pictures mean that the game went on to the scripted stop.
    EXPECT_EQ(Windows.Repaints, 39);
}

TEST_F(GameSessionTime, RewindingAHundredFramesAfterThreeHundredGivesFrameTwoHundred) {
    // The step for frame 201 captures the state after 200 frames. Rewind begins after 300 and is
    // released 100 pictures later, at 400 repaints, so the machine should stand at 300 - 100 =
    // 200. The key changes in between give the rewind differing inputs to restore.
    std::vector<uint8_t> atFrame200, rewound;
    int submitsBefore = 0, stopsBefore = 0;
    Steps({
        {50, [this] { Input.Keys.ApplyKeyDown(VirtualKey::Right); }},
        {150, [this] { Input.Keys.ApplyKeyUp(VirtualKey::Right); }},
        {180, [this] { Input.Keys.ApplyKeyDown(VirtualKey::Space); }},
        {201, [&] { atFrame200 = Console::SaveState(); }},
        {260, [this] { Input.Keys.ApplyKeyUp(VirtualKey::Space); }},
        {301, [&] {
             submitsBefore = Sound.Submits;
             // Read before the hold, so that exactly one stop can be expected from pressing and
             // releasing together.
             stopsBefore = Sound.Stops;
             Session.HoldRewind(true);
             EXPECT_FALSE(Sound.Playing);
         }},
        {401, [&] {
             Session.HoldRewind(false);
             rewound = Console::SaveState();
             EXPECT_EQ(Sound.Submits, submitsBefore); // silent while rewinding
             EXPECT_EQ(Sound.Stops, stopsBefore + 1);
             EXPECT_TRUE(Sound.Playing);
         }},
        {411, [&] { Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("game", "Game")));
    EXPECT_EQ(rewound, atFrame200);
}

TEST_F(GameSessionTime, RewindHoldsStillAtTheOldestFrameKept) {
    // Keeps 20 frames and rewinds from the 20th, so 20 pictures later nothing older is left. Ten
    // more must leave the state as it is, while repaints continue; otherwise the last step would
    // never come due.
    Session.RewindFrames = 20;
    std::vector<uint8_t> oldest;
    Steps({
        {21, [&] { Session.HoldRewind(true); }},
        {41, [&] { oldest = Console::SaveState(); }},
        {51, [&] { EXPECT_EQ(Console::SaveState(), oldest); Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    // Guards against two empty vectors being compared, should the step that fills it not have run.
    EXPECT_FALSE(oldest.empty());
}

// The apples fall a few lines a frame: over a batch of fast-forward frames or a rewound frame,
// rows change that the last frame run does not touch.
TEST_F(GameSessionTime, EachStretchFlagsEveryRowChangedSinceTheStretchBefore) {
    // Shorter than the 40 pictures for which rewind is held below, so moving back and holding
    // still at the oldest frame are both covered.
    Session.RewindFrames = 30;
    Steps({
        {20, [&] { Session.HoldFastForward(true); }},
        {40, [&] { Session.HoldFastForward(false); }},
        {60, [&] { Session.HoldRewind(true); }}, // holds still after 30 frames
        {100, [&] { Session.HoldRewind(false); }},
        {120, [&] { Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("game", "Game")));
    EXPECT_EQ(Windows.UnflaggedChanges, 0);
    EXPECT_GT(Windows.FlaggedRows, 0);
    // The run shows 119 pictures of 300 rows, 35,700 in all, and fewer than 8,925 may be flagged.
    // Without this bound, flagging every row every time would pass the check for unflagged
    // changes.
    EXPECT_LT(Windows.FlaggedRows, 119 * SurfaceHeight / 4); // most rows of most frames stay as they were
}

TEST_F(GameSessionTime, FastForwardRunsEightFramesPerShownFrameSilently) {
    Session.ReportFps = true;
    PacingClock::time_point started{};
    int submits = 0;
    Steps({
        {11, [&] {
             Session.HoldFastForward(true);
             EXPECT_FALSE(Sound.Playing);
             submits = Sound.Submits;
             // Closes the first report period here, so that the next report covers fast-forwarded
             // frames alone.
             Session.ReportTimerTimer();
             started = Events.Now();
         }},
        {71, [&] {
             // Reported before the release for the same reason: 60 pictures of eight frames are
             // 480 frames in about 1.001 s, near 479 per second.
             Session.ReportTimerTimer(); // 60 frames shown over about a second
             Session.HoldFastForward(false);
             EXPECT_EQ(Sound.Submits, submits);
             EXPECT_TRUE(Sound.Playing);
             const double seconds = std::chrono::duration<double>(Events.Now() - started).count();
             // Running eight times the frames must not change the time between pictures; the
             // tolerance is a little under two frame periods.
             EXPECT_NEAR(seconds, 60 / 59.92, 0.03);
         }},
        {131, [&] { Session.ReportTimerTimer(); Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    // Stops the test before the lambda below could index past the end.
    ASSERT_GE(Events.Reports.size(), 3u);
    // Skips the four characters of "fps=".
    const auto fps = [&](std::size_t i) { return std::stod(Events.Reports[i].substr(4)); };
    EXPECT_NEAR(fps(1), 8 * 59.92, 10) << Events.Reports[1];
    EXPECT_NEAR(fps(2), 59.92, 2) << Events.Reports[2]; // the console's rate again
}

TEST_F(GameSessionTime, PauseAndMuteShowTheirNotes) {
    // Two steps share frame 5 because a paused game shows no new picture: a step for frame 6 would
    // never come due, and the pause would not end.
    Steps({
        {5, [&] { Session.TogglePause(); }},
        {5, [&] {
             EXPECT_EQ(Windows.Note(), "Paused (lasting)");
             Session.ToggleMute();
             EXPECT_EQ(Windows.Note(), "Muted");
             Session.ToggleMute();
             EXPECT_EQ(Windows.Note(), "Sound on");
             Session.TogglePause();
             // The fake marks a lasting note with this suffix, so the suffix alone is a lasting
             // note with empty text.
             EXPECT_EQ(Windows.Note(), " (lasting)"); // the lasting note taken away
         }},
        {10, [&] { Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
}

TEST_F(GameSessionTime, RewindAndFastForwardShowLastingNotesWhileHeld) {
    Steps({
        {5, [&] {
             Session.HoldRewind(true);
             EXPECT_EQ(Windows.Note(), "Rewind (lasting)");
             Session.HoldRewind(false);
             EXPECT_EQ(Windows.Note(), " (lasting)");
             Session.HoldFastForward(true);
             EXPECT_EQ(Windows.Note(), "Fast-forward 8\u00d7 (lasting)");
             // The fast-forward key stays down throughout, so releasing rewind has to bring its
             // note back instead of clearing the line.
             Session.HoldRewind(true); // rewind wins while both are held, as in the frames run
             EXPECT_EQ(Windows.Note(), "Rewind (lasting)");
             Session.HoldRewind(false);
             EXPECT_EQ(Windows.Note(), "Fast-forward 8\u00d7 (lasting)");
             Session.TogglePause();
             EXPECT_EQ(Windows.Note(), "Paused (lasting)");
             Session.TogglePause();
             EXPECT_EQ(Windows.Note(), "Fast-forward 8\u00d7 (lasting)"); // still held
             // Held keys repeat, so the count of notes is compared: an identical note shown again
             // would not be seen in the text.
             const std::size_t notes = Windows.Notes.size();
             Session.HoldFastForward(true); // a second press while held changes nothing
             EXPECT_EQ(Windows.Notes.size(), notes);
             Session.HoldFastForward(false);
             EXPECT_EQ(Windows.Note(), " (lasting)");
         }},
        {10, [&] { Session.HoldFastForward(true); }},
        {12, [&] { Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    // No suffix here, unlike after a release: the last step but one left fast-forward held, and
    // ending the run clears its lasting note.
    EXPECT_EQ(Windows.Note(), ""); // the run's end takes every note away
}

TEST_F(GameSessionTime, RewindRefusedWhileRecordingShowsOnlyItsBriefNote) {
    Session.RecordFile = (Dir / "run.rec").string();
    Steps({
        {5, [&] {
             Session.HoldRewind(true);
             EXPECT_EQ(Windows.Note(), "No rewind while recording");
             Session.HoldRewind(false);
             // The refused press started no rewind, so its release must not put an empty lasting
             // note over the brief message.
             EXPECT_EQ(Windows.Note(), "No rewind while recording");
         }},
        {8, [&] { Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
}

// The picture the state goes on with shows at once, in the surface (which a screenshot takes) and
// stretched onto the window, and the machine stays the state loaded; the first frame after the
// pause draws the same picture.
TEST_F(GameSessionTime, AStateLoadedWhilePausedShowsItsPictureAtOnce) {
    std::vector<uint8_t> saved;
    std::vector<uint8_t> nextPicture(sizeof Windows.Stretched);
    // Flattens the window's picture into a vector, so that two moments can be compared as values
    // while the fake goes on drawing into its own buffer.
    const auto stretched = [&] {
        return std::vector<uint8_t>(&Windows.Stretched[0][0], &Windows.Stretched[0][0] + sizeof Windows.Stretched);
    };
    const auto surface = [&] {
        return std::vector<uint8_t>(&Windows.Surface.Pixels[0][0],
                                    &Windows.Surface.Pixels[0][0] + sizeof Windows.Surface.Pixels);
    };
    int repaints = 0;
    Steps({
        {10, [&] { Session.SaveStateSlot(); saved = Console::SaveState(); }},
        {11, [&] { nextPicture = stretched(); }}, // the frame run from the state saved
        {100, [&] {
             // Checks the premise: if the picture had not changed since, the comparisons after the
             // load would pass even with nothing redrawn.
             ASSERT_NE(stretched(), nextPicture); // the apples fell meanwhile
             Session.TogglePause();
             repaints = Windows.Repaints;
             Session.LoadStateSlot();
             EXPECT_EQ(Windows.Note(), "State 1 loaded");
             EXPECT_EQ(stretched(), nextPicture);
             EXPECT_EQ(surface(), nextPicture);
             // This repaint also moves the step counter: 99 pictures before the pause, one from
             // the load and one from the first frame after it make 101, which is when the step for
             // frame 102 looks.
             EXPECT_EQ(Windows.Repaints, repaints + 1);
             // The picture shown belongs to the frame after the saved state, yet the machine must
             // not have advanced by that frame.
             EXPECT_EQ(Console::SaveState(), saved);
             EXPECT_FALSE(Sound.Playing);
             Session.TogglePause();
         }},
        {102, [&] { EXPECT_EQ(stretched(), nextPicture); }},
        {103, [&] { Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("game", "Game")));
    EXPECT_EQ(Windows.UnflaggedChanges, 0);
    EXPECT_TRUE(Windows.Messages.empty());
}

TEST_F(GameSessionTime, AStateLoadedWhileRunningLeavesThePictureToTheNextFrame) {
    int repaints = 0;
    Steps({
        {10, [&] { Session.SaveStateSlot(); }},
        {50, [&] {
             repaints = Windows.Repaints;
             Session.LoadStateSlot();
             // Compared inside the same step, so a repaint made by the load itself cannot be
             // confused with the next frame's.
             EXPECT_EQ(Windows.Repaints, repaints);
         }},
        {52, [&] { Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("game", "Game")));
    EXPECT_EQ(Windows.UnflaggedChanges, 0);
}

// Runs the headless runner on a recording; its RAM line.
std::string ReplayedRam(const fs::path& recording, const char* cartridge, uint32_t frames, const fs::path& out) {
    // Paths are wrapped in single quotes for the shell, so they may hold spaces but no single
    // quote. Errors go to the same file as the output, where the first line is expected to be the
    // RAM.
    const std::string command = std::string("'" TENBROOK_BINARY_DIR "/tools/tenbrook-headless' '") +
                                TENBROOK_CARTRIDGE_DIR + "/" + cartridge + ".bin' --frames " + std::to_string(frames) +
                                " --ram --replay '" + recording.string() + "' >'" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    return line;
}

// Two lowercase digits per byte without separators, 0x0A giving "0a", to match the line the runner
// prints for --ram.
std::string RamHex() {
    std::string hex;
    char digits[3];
    for (const uint8_t byte : Console::Ram()) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    return hex;
}

TEST_F(GameSessionTime, ARecordingReplaysInTheRunnerAndInTheSession) {
    const fs::path recording = Dir / "run.rec";
    Session.RecordFile = recording.string();
    Steps({
        {3, [this] { Input.Keys.ApplyKeyDown(VirtualKey::F1); }},
        {6, [this] { Input.Keys.ApplyKeyUp(VirtualKey::F1); }},
        {20, [this] { Input.Keys.ApplyKeyDown(VirtualKey::Left); }},
        {40, [&] {
             Session.HoldRewind(true);
             // A recording holds only inputs frame by frame, so jumping to another state would
             // break its replay. Both jumps are refused with a note and the recording continues.
             EXPECT_EQ(Windows.Note(), "No rewind while recording");
             Session.LoadStateSlot();
             EXPECT_EQ(Windows.Note(), "No state load while recording");
         }},
        {45, [&] { Session.HoldFastForward(true); }},
        {50, [&] { Session.HoldFastForward(false); }},
        {70, [this] { Input.Keys.ApplyKeyUp(VirtualKey::Left); }},
        {100, [&] { Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("game", "Game")));
    // Read before anything else runs the machine; both replays below are measured against it.
    const std::string recordedRam = RamHex();
    EXPECT_FALSE(Session.IsRecording());
    std::ifstream in(recording);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Recording parsed;
    std::string error;
    ASSERT_TRUE(ParseRecording(text, parsed, error)) << error << "\n" << text;
    // 99 pictures were shown, and those from frame 45 to 49 each ran seven frames more: 99 + 35 =
    // 134.
    EXPECT_EQ(parsed.Frames, 99u + 7 * 5); // five of the frames shown ran eight
    EXPECT_EQ(ReplayedRam(recording, "game", parsed.Frames, Dir / "out"), recordedRam);

    // Replayed by the session, the keys pressed meanwhile do nothing.
    Session.ReplayFile = recording.string();
    Windows.Forget();
    // Steps replaces the list but not the position, which still points past the end of the first
    // one.
    Next = 0;
    Steps({
        {10, [this] { Input.Keys.ApplyKeyDown(VirtualKey::Right); }},
        {static_cast<int>(parsed.Frames) + 1, [&] { Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("game", "Game")));
    EXPECT_TRUE(Windows.Messages.empty());
    EXPECT_EQ(RamHex(), recordedRam);
}

TEST_F(GameSessionTime, ARecordingOfAnotherCartridgeIsRefused) {
    const fs::path recording = Dir / "other.rec";
    Recording other;
    other.Add(ConsoleInputs{});
    std::ofstream(recording) << RecordingText(other); // a cartridge whose hash is all zeros
    Session.ReplayFile = recording.string();
    Steps({{5, [&] { Session.RequestStop(); }}});
    // The refusal is a message and not a failed start: the game runs without the replay until the
    // scripted stop.
    ASSERT_TRUE(Session.StartGame(OurCartridge("kernel", "Kernel")));
    ASSERT_EQ(Windows.Messages.size(), 1u);
    EXPECT_EQ(Windows.Messages[0], OtherCartridgeRecording);
    EXPECT_FALSE(Session.IsReplaying());
}

// A recording of a game that began from a state (a netplay game joined while it ran) has the
// state beside it: the session's replay and the runner's load it first.
TEST_F(GameSessionTime, ARecordingWithAStateBesideItReplaysFromThatState) {
    const std::string runner = "'" TENBROOK_BINARY_DIR "/tools/tenbrook-headless' '" TENBROOK_CARTRIDGE_DIR "/game.bin'";
    const fs::path recording = Dir / "joined.rec", start = Dir / "joined.rec.state";
    // Requires the runner to succeed and returns its first output line, which is the RAM only when
    // --ram is among the arguments.
    const auto run = [&](const std::string& args) {
        const fs::path out = Dir / "out";
        EXPECT_EQ(std::system((runner + " " + args + " >'" + out.string() + "' 2>&1").c_str()), 0) << args;
        std::ifstream in(out);
        std::string ram;
        std::getline(in, ram);
        return ram;
    };
    // The name is the recording's with ".state" added, which is how a replay finds the state. The
    // returned line is not needed here.
    run("--frames 40 --key 3:down:f1 --key 5:up:f1 --key 8:down:right --save-state '" + start.string() + "'");
    const std::string recordedRam = run("--frames 30 --ram --load-state '" + start.string() +
                                        "' --key 4:down:left --key 20:up:left --record '" + recording.string() + "'");
    // Given no --load-state, the runner can match only by picking up the state beside the
    // recording by itself.
    EXPECT_EQ(run("--frames 30 --ram --replay '" + recording.string() + "'"), recordedRam);
    Session.ReplayFile = recording.string();
    // Frame 31 comes after exactly the 30 recorded frames.
    Steps({{31, [&] { Session.RequestStop(); }}});
    ASSERT_TRUE(Session.StartGame(OurCartridge("game", "Game")));
    EXPECT_TRUE(Windows.Messages.empty());
    EXPECT_EQ(RamHex(), recordedRam);
    // A new recording of that name from the reset console takes the old state away with it.
    run("--frames 5 --record '" + recording.string() + "'");
    EXPECT_FALSE(fs::exists(start));
}

// A state saved by the player after 40 frames of keys, loaded by the runner, goes on as the
// runner's straight run with the same keys: RAM, picture and sound.
TEST_F(GameSessionTime, AStateSavedByThePlayerGoesOnInTheRunnerAsTheStraightRun) {
    Steps({
        {3, [this] { Input.Keys.ApplyKeyDown(VirtualKey::F1); }},
        {5, [this] { Input.Keys.ApplyKeyUp(VirtualKey::F1); }},
        {8, [this] { Input.Keys.ApplyKeyDown(VirtualKey::Right); }},
        {20, [this] { Input.Keys.ApplyKeyUp(VirtualKey::Right); }},
        {12, [this] { Input.Keys.ApplyKeyDown(VirtualKey::Space); }},
        {18, [this] { Input.Keys.ApplyKeyUp(VirtualKey::Space); }},
        {41, [&] { Session.SaveStateSlot(); Session.RequestStop(); }},
    });
    ASSERT_TRUE(Session.StartGame(OurCartridge("game", "Game")));
    ASSERT_TRUE(fs::exists(Session.SlotPath(1)));
    const std::string runner = "'" TENBROOK_BINARY_DIR "/tools/tenbrook-headless' '" TENBROOK_CARTRIDGE_DIR "/game.bin'";
    const auto run = [&](const std::string& args, const char* name) {
        const fs::path out = Dir / name;
        EXPECT_EQ(std::system((runner + " " + args + " >'" + out.string() + "' 2>&1").c_str()), 0) << args;
        std::ifstream in(out);
        std::string ram;
        std::getline(in, ram);
        return ram;
    };
    const std::string straightRam =
        run("--frames 90 --ram --key 3:down:f1 --key 5:up:f1 --key 8:down:right --key 20:up:right --key 12:down:space "
            "--key 18:up:space --png '" + (Dir / "straight.png").string() + "' --wav '" + (Dir / "straight.wav").string() + "'",
            "straight.out");
    // 40 frames in the player and 50 here make the 90 of the straight run, so both end on the same
    // frame.
    const std::string loadedRam = run("--frames 50 --ram --load-state '" + Session.SlotPath(1).string() + "' --png '" +
                                          (Dir / "loaded.png").string() + "' --wav '" + (Dir / "loaded.wav").string() + "'",
                                      "loaded.out");
    EXPECT_EQ(loadedRam, straightRam);
    const auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(Dir / "loaded.png"), bytes(Dir / "straight.png"));
    // Cuts off the 44-byte WAV header, whose length fields differ between 90 and 50 frames of
    // sound.
    const std::string straightSound = bytes(Dir / "straight.wav").substr(44), loadedSound = bytes(Dir / "loaded.wav").substr(44);
    // Needed because every string ends with an empty one, so a silent failure would pass the next
    // check.
    ASSERT_FALSE(loadedSound.empty());
    // The loaded run produced only the last 50 frames of sound, so it must equal the tail of the
    // straight run.
    EXPECT_TRUE(straightSound.ends_with(loadedSound));
}

} // namespace
