// Pacing by emulated time, with the clock passed in: frame durations, no drift, no burst.
#include <gtest/gtest.h>

#include <chrono>

#include "frontend/session/frame_pacing.h"
#include "frontend/options/player_options.h"

namespace {

using namespace std::chrono_literals;

TEST(FramePacing, FramesLastTheirLinesOfConsoleTime) {
    struct Case {
        int32_t Lines;
        std::chrono::nanoseconds Expected; // lines x 228 / 3,579,545 s, rounded down
    };
    const Case cases[] = {
        {262, 16'688'154ns}, // 59.92 frames per second
        {299, 19'044'878ns}, // a frame without VSYNC: 52.5 per second
        {0, 16'688'154ns},   // a jammed CPU runs no line: one 262-line period
        {1, 63'695ns},       // the short frame of VSYNCs in consecutive lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lines);
        EXPECT_EQ(FrameDuration(c.Lines), c.Expected);
    }
}

TEST(FramePacing, DeadlinesFollowTheConsolesTimeLineWithoutDrift) {
    const PacingClock::time_point start{1h};
    FramePacer pacer;
    pacer.Start(start);
    PacingClock::time_point deadline;
    // Each frame is done a little before its deadline, as on a fast machine.
    for (int frame = 1; frame <= 3579545; ++frame) deadline = pacer.FrameDone(262, deadline - 1ms);
    // 3,579,545 frames of 262 x 228 clocks take exactly 262 x 228 seconds.
    EXPECT_EQ(deadline - start, std::chrono::seconds(262 * 228));

    pacer.Start(start);
    EXPECT_EQ(pacer.FrameDone(299, start), start + 19'044'878ns);
    EXPECT_EQ(pacer.FrameDone(0, start + 5ms), start + 35'733'033ns); // the half nanoseconds add up
}

TEST(FramePacing, AStallRestartsTheTimeLineInsteadOfCatchingUpInABurst) {
    const PacingClock::time_point start{1h};
    FramePacer pacer;
    pacer.Start(start);
    pacer.FrameDone(262, start + 1ms);
    // Two frames late: still on the old time line, the next frames are shown at once to catch up.
    const auto twoBehind = start + 16'688'154ns * 4;
    EXPECT_EQ(pacer.FrameDone(262, twoBehind), start + 33'376'309ns);
    // A stall of a second (a modal dialog): the time line starts again from now.
    const auto afterStall = start + 1s;
    EXPECT_EQ(pacer.FrameDone(262, afterStall), afterStall);
    EXPECT_EQ(pacer.FrameDone(262, afterStall + 2ms), afterStall + 16'688'154ns);
}

TEST(PlayerCommandLine, OptionsAndTheCartridgeAreTaken) {
    struct Case {
        std::vector<const char*> Args;
        PlayerCommand Command;
        PacingMode Pace;
        bool ReportFps;
        const char* Cartridge;
        const char* Games = "";
        SoundMode Sound = SoundMode::Stream;
    };
    const Case cases[] = {
        {{"tenbrook"}, PlayerCommand::Run, PacingMode::Console, false, ""},
        {{"tenbrook", "--pace", "11ms", "--report-fps", "game.bin"}, PlayerCommand::Run, PacingMode::Timer11ms, true,
         "game.bin"},
        {{"tenbrook", "--pace", "console", "--", "--odd.bin"}, PlayerCommand::Run, PacingMode::Console, false,
         "--odd.bin"},
        {{"tenbrook", "--games", "/srv/roms", "pitfall.bin"}, PlayerCommand::Run, PacingMode::Console, false,
         "pitfall.bin", "/srv/roms"},
        {{"tenbrook", "--sound", "loop", "game.bin"}, PlayerCommand::Run, PacingMode::Console, false, "game.bin", "",
         SoundMode::Loop},
        {{"tenbrook", "--sound", "loop", "--sound", "stream"}, PlayerCommand::Run, PacingMode::Console, false, ""},
        {{"tenbrook", "--sound"}, PlayerCommand::Usage, PacingMode::Console, false, ""},
        {{"tenbrook", "--sound", "buffer"}, PlayerCommand::Usage, PacingMode::Console, false, ""},
        {{"tenbrook", "--games"}, PlayerCommand::Usage, PacingMode::Console, false, ""},
        {{"tenbrook", "game.bin", "--help"}, PlayerCommand::Help, PacingMode::Console, false, "game.bin"},
        {{"tenbrook", "--version"}, PlayerCommand::Version, PacingMode::Console, false, ""},
        {{"tenbrook", "--pace"}, PlayerCommand::Usage, PacingMode::Console, false, ""},
        {{"tenbrook", "--pace", "fast"}, PlayerCommand::Usage, PacingMode::Console, false, ""},
        {{"tenbrook", "--frobnicate"}, PlayerCommand::Usage, PacingMode::Console, false, ""},
        {{"tenbrook", "-platform", "xcb"}, PlayerCommand::Usage, PacingMode::Console, false, ""},
        {{"tenbrook", "a.bin", "b.bin"}, PlayerCommand::Usage, PacingMode::Console, false, "a.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.Args.begin(), c.Args.end())));
        PlayerOptions options;
        std::string error;
        EXPECT_EQ(ParsePlayerOptions(static_cast<int>(c.Args.size()), c.Args.data(), options, error), c.Command);
        EXPECT_EQ(error.empty(), c.Command != PlayerCommand::Usage);
        if (c.Command == PlayerCommand::Usage) continue;
        EXPECT_EQ(options.Pace, c.Pace);
        EXPECT_EQ(options.ReportFps, c.ReportFps);
        EXPECT_EQ(options.Cartridge, c.Cartridge);
        EXPECT_EQ(options.GamesDirectory, c.Games);
        EXPECT_EQ(options.Sound, c.Sound);
    }
}

} // namespace
