// The frame step that the session and the headless runner share, and the input sources it is
// fed from: each frame asks its source once, in order; the ring and the recording get exactly
// the inputs the frame ran with; a stream's frames take their own duration's samples.
#include <gtest/gtest.h>

#include <vector>

#include "core/machine.h"
#include "frontend/display/surface.h"
#include "frontend/input/input_source.h"
#include "frontend/input/key_map.h"
#include "frontend/session/frame_step.h"
#include "tenbrook/console.h"

namespace {

// A source that gives frame n the joystick byte 0xFF - n and notes what it was asked.
struct CountingSource : InputSource {
    std::vector<uint32_t> Asked;
    ConsoleInputs InputsFor(uint32_t frame) override {
        Asked.push_back(frame);
        ConsoleInputs inputs;
        inputs.Swcha = static_cast<uint8_t>(0xFF - frame);
        return inputs;
    }
};

class FrameStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        ASSERT_TRUE(Console::LoadFile(TENBROOK_CARTRIDGE_DIR "/kernel.bin").Loaded());
        Console::StartRun();
    }
    HeadlessSurface Surface;
};

TEST_F(FrameStepTest, EachFrameAsksItsSourceOnceInOrderAndKeepsWhatItGave) {
    CountingSource source;
    RewindRing ring(8);
    Recording recording;
    FrameStep step;
    step.Start(FrameSamples::LoopingBuffer);
    for (int frame = 0; frame < 5; ++frame) {
        const ConsoleFrame output = step.Run(source, Surface.RowTable, &ring, &recording);
        EXPECT_EQ(output.Samples.size(), 2u * Console::SamplesPerFrame);
    }
    EXPECT_EQ(source.Asked, (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(step.Frames(), 5u);
    EXPECT_EQ(step.LastInputs().Swcha, 0xFF - 5);
    EXPECT_EQ(ring.Size(), 5u);
    ASSERT_EQ(recording.Frames, 5u);
    for (uint32_t frame = 1; frame <= 5; ++frame) EXPECT_EQ(recording.InputsOf(frame).Swcha, 0xFF - frame);
    // Going back a frame gives the frame before the last with what it was given.
    RewindFrame before;
    ASSERT_TRUE(ring.StepBack(before));
    EXPECT_EQ(before.Inputs.Swcha, 0xFF - 4);
    EXPECT_EQ(before.Samples, Console::SamplesPerFrame);

    step.Start(FrameSamples::LoopingBuffer); // the next run numbers its frames from 1 again
    step.Run(source, Surface.RowTable);
    EXPECT_EQ(source.Asked.back(), 1u);
}

TEST_F(FrameStepTest, AStreamsFramesTakeTheirOwnDurationsSamplesWithTheFractionCarried) {
    CountingSource source;
    FrameStep step;
    step.Start(FrameSamples::Stream);
    StreamSampleClock expected;
    std::vector<std::size_t> counts;
    for (int frame = 0; frame < 12; ++frame) {
        const ConsoleFrame output = step.Run(source, Surface.RowTable);
        const int samples = expected.SamplesFor(output.Lines);
        EXPECT_EQ(output.Samples.size(), 2u * static_cast<std::size_t>(samples)) << frame;
        counts.push_back(output.Samples.size());
    }
    // A full frame of 262 lines lasts 16.69 ms: about 184 samples, not the looping buffer's 270.
    EXPECT_EQ(counts.back(), 2u * 184);
}

TEST(InputSources, TheLiveSourceReadsTheCombinedKeysAndARunStartResetsThem) {
    PlayerInput input;
    LiveInput live(input.Combined);
    input.Keys.ApplyKeyDown(VirtualKey::F3); // colour to black and white: a toggle
    input.Keys.ApplyKeyDown(VirtualKey::Left);
    EXPECT_EQ(live.InputsFor(1).Swchb, 0x37);
    EXPECT_EQ(live.InputsFor(2).Swcha, 0xBF);
    EXPECT_FALSE(live.Ended(1000000));
    live.StartRun();
    EXPECT_EQ(live.InputsFor(1), ConsoleInputs{});
}

TEST(InputSources, AReplayGivesTheRecordingsFramesAndEndsAfterItsLast) {
    Recording recording;
    ConsoleInputs pushed;
    pushed.Swcha = 0x7F;
    for (int frame = 1; frame <= 4; ++frame) recording.Add(frame >= 2 ? pushed : ConsoleInputs{});
    ReplayInput replay(recording);
    EXPECT_EQ(replay.InputsFor(1), ConsoleInputs{});
    EXPECT_EQ(replay.InputsFor(2), pushed);
    EXPECT_FALSE(replay.Ended(4));
    EXPECT_EQ(replay.InputsFor(4), pushed);
    EXPECT_TRUE(replay.Ended(5));
    EXPECT_EQ(replay.InputsFor(9), pushed); // past the end: the last change's inputs
}

} // namespace
