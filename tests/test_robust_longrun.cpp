// The long-run cartridges for a few hundred frames in process: every frame ends with a proper
// status, the beam counters stay in their bands, and the program keeps running where it should.
// (The 100,000-frame runs with memory figures are tests/longrun/longrun.sh.)
#include <gtest/gtest.h>

#include "bus/bank_schemes.h"
#include "test_carts_support.h"
#include "tests/fuzz/harness.h"

namespace {

constexpr int FramesPerRun = 300;

class LongRun : public carts_test::CartridgeRun {
protected:
    // Runs one frame and checks what holds for every cartridge.
    RunStatus CheckedFrame() {
        const RunStatus status = Frame();
        EXPECT_TRUE(status == StatusGoOn || status == StatusFrameEnd || status == StatusJammed) << status;
        const char* violation = fuzz::CheckMachineBounds();
        EXPECT_EQ(violation, nullptr) << violation;
        return status;
    }
};

TEST_F(LongRun, WithoutVsyncEveryFrameHasAll299Lines) {
    Start("long_novsync");
    for (int f = 0; f < FramesPerRun && !HasFailure(); ++f) {
        EXPECT_EQ(CheckedFrame(), StatusGoOn) << "frame " << f;
        EXPECT_EQ(Machine.LineCounter, 0);
    }
}

TEST_F(LongRun, JammedProcessorEndsEveryFrameAtTheSameInstruction) {
    Start("long_jam");
    const uint16_t pc = Machine.Cpu.PC;
    for (int f = 0; f < FramesPerRun && !HasFailure(); ++f) {
        EXPECT_EQ(CheckedFrame(), StatusJammed) << "frame " << f;
        EXPECT_EQ(Machine.Cpu.PC, pc);
        EXPECT_EQ(Machine.LineCounter, 299);
    }
    EXPECT_EQ(Machine.TraceIndex, static_cast<uint32_t>(FramesPerRun));
}

// RSYNC on every line must not starve the processor or let the cycle count drift: the program's
// own VSYNC still ends the frames.
TEST_F(LongRun, RsyncEveryLineKeepsTheBeamCountersInTheirBands) {
    Start("long_rsync");
    int vsyncFrames = 0;
    for (int f = 0; f < FramesPerRun && !HasFailure(); ++f)
        vsyncFrames += CheckedFrame() == StatusFrameEnd;
    EXPECT_GT(vsyncFrames, FramesPerRun / 2);
}

// A WSYNC write in the horizontal blank halts the processor for the rest of the line, so each
// frame runs one instruction per line, plus the closing jump when it falls into the frame.
TEST_F(LongRun, WsyncInEveryInstructionRunsOneInstructionPerLine) {
    Start("long_wsync");
    for (int f = 0; f < FramesPerRun && !HasFailure(); ++f) {
        const uint32_t before = Machine.TraceIndex;
        EXPECT_EQ(CheckedFrame(), StatusGoOn) << "frame " << f;
        const uint32_t ran = Machine.TraceIndex - before;
        EXPECT_TRUE(ran == 299 || ran == 300) << "frame " << f << ": " << ran << " instructions";
    }
}

// Every data access of the program is a hot spot; the same code in both banks keeps it on track.
TEST_F(LongRun, BankSwitchOnEveryAccessStaysInTheLoop) {
    Start("long_bankswitch");
    ASSERT_EQ(Machine.Cart.BankScheme, BankF8);
    for (int f = 0; f < FramesPerRun && !HasFailure(); ++f) {
        EXPECT_EQ(CheckedFrame(), StatusGoOn) << "frame " << f;
        EXPECT_GE(Machine.Cpu.PC & 0x1FFF, 0x1000);
        EXPECT_LT(Machine.Cpu.PC & 0x1FFF, 0x1020);
    }
    EXPECT_GT(Machine.TraceIndex, static_cast<uint32_t>(FramesPerRun) * 1000);
}

} // namespace
