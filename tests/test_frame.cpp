#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <span>
#include <tuple>
#include <vector>

#include "frontend/display/surface.h"
#include "test_render_support.h"
#include "tia/video/frame.h"

namespace {

using namespace render_test;

constexpr uint8_t Untouched = 0xAB;
constexpr uint8_t Bk = 0x46;

class FrameDriver : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        AddressSpace[ResetVector] = 0x00;
        AddressSpace[ResetVector + 1] = 0xF0;
        ResetMachine(AddressSpace);
        std::memset(surface.Pixels, Untouched, sizeof surface.Pixels);
        Write(COLUBK, Bk);
    }
    RunStatus Frame() { return RunFrame(AddressSpace, surface.RowTable); }
    // Whether every byte of the row that table entry k addresses equals v.
    bool RowIs(int k, uint8_t v) const {
        for (int i = 0; i < SurfaceWidth; ++i)
            if (surface.RowTable[k][i] != v) return false;
        return true;
    }
    // Frames that end at once: STA VSYNC with A = 2, repeated.
    static void LoadVsyncLoop() {
        Machine.Cpu.A = 0x02;
        Load({StaZp, VSYNC, JmpAbs, 0x00, 0x10});
    }

    static inline HeadlessSurface surface;
};

TEST_F(FrameDriver, FrameWithoutVsyncFillsAllRowsButTheBottomOne) {
    Load({StaZp, WSYNC, JmpAbs, 0x00, 0x10});
    Write(GRP0, 0x80); // one pixel at 10, doubled into bytes 20 and 21
    Machine.Tia.Player[0].Position = 10;
    Write(COLUP0, 0x1E);
    EXPECT_EQ(Frame(), StatusGoOn);
    EXPECT_EQ(Machine.LineCounter, 0);
    for (int k = 1; k < SurfaceHeight; ++k) {
        const uint8_t* row = surface.RowTable[k];
        ASSERT_EQ(row[19], Bk) << k;
        ASSERT_EQ(row[20], 0x1E) << k;
        ASSERT_EQ(row[21], 0x1E) << k;
        ASSERT_EQ(row[22], Bk) << k;
    }
    EXPECT_TRUE(RowIs(0, Untouched));
}

TEST_F(FrameDriver, ChangedRowsAreTheRowsWhoseBytesTheFrameChanged) {
    // Which visual rows the last frame flagged.
    const auto flagged = [] {
        std::vector<int> rows;
        const std::span<const uint8_t> flags = RowsChangedByLastFrame();
        for (std::size_t row = 0; row < flags.size(); ++row)
            if (flags[row]) rows.push_back(static_cast<int>(row));
        return rows;
    };
    std::vector<int> drawnRows(SurfaceHeight - 1);
    std::iota(drawnRows.begin(), drawnRows.end(), 0);

    Load({StaZp, WSYNC, JmpAbs, 0x00, 0x10});
    Frame(); // the background over untouched bytes: every drawn row, never the bottom one
    EXPECT_EQ(flagged(), drawnRows);
    Frame(); // the same picture again
    EXPECT_EQ(flagged(), std::vector<int>{});
    surface.RowTable[150][319] = Untouched; // one byte of visual row 149
    surface.RowTable[2][0] = Untouched;     // and of visual row 297
    Frame();
    EXPECT_EQ(flagged(), (std::vector<int>{149, 297}));
    Write(VBLANK, 0x02); // blanked: zeros everywhere
    Frame();
    EXPECT_EQ(flagged(), drawnRows);

    // A frame that ends early flags none of the rows it did not reach, whatever they hold.
    Write(VBLANK, 0x00);
    Machine.Cpu.A = 0x02;
    Load({StaZp, WSYNC, StaZp, WSYNC, StaZp, VSYNC});
    Machine.Cpu.PC = 0x1000;
    surface.RowTable[250][0] = Untouched; // visual row 49
    Frame();
    EXPECT_EQ(flagged(), (std::vector<int>{0, 1}));
}

TEST_F(FrameDriver, VsyncInLine263EndsTheFrameAfter262Rows) {
    Machine.Cpu.A = 0x02;
    Load({
        LdxImm, 0x00, StaZp, WSYNC, Dex, Bne, 0xFB, // 256 lines
        LdxImm, 0x06, StaZp, WSYNC, Dex, Bne, 0xFB, // 6 lines
        StaZp, VSYNC, JamOp,
    });
    EXPECT_EQ(Frame(), StatusFrameEnd);
    EXPECT_EQ(Machine.LineCounter, 37);
    for (int k = 299; k >= 38; --k) ASSERT_TRUE(RowIs(k, Bk)) << k;
    for (int k = 37; k >= 0; --k) ASSERT_TRUE(RowIs(k, Untouched)) << k;
}

TEST_F(FrameDriver, EveryVsyncWriteEndsAFrame) {
    Machine.Cpu.A = 0x02;
    Load({StaZp, VSYNC, StaZp, WSYNC, StaZp, VSYNC, StaZp, WSYNC, StaZp, VSYNC,
          StaZp, WSYNC, JmpAbs, 0x0A, 0x10});
    // {status, LineCounter at the end}: no line, one line, one line, then a full frame.
    const std::pair<RunStatus, int32_t> frames[] = {
        {StatusFrameEnd, 299}, {StatusFrameEnd, 298}, {StatusFrameEnd, 298}, {StatusGoOn, 0}};
    for (auto [status, lineCounter] : frames) {
        EXPECT_EQ(Frame(), status);
        EXPECT_EQ(Machine.LineCounter, lineCounter);
    }
    EXPECT_EQ(Machine.FrameCounter, 4u);
}

TEST_F(FrameDriver, JammedCpuEndsEveryFrameAtOnce) {
    Load({JamOp});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Frame(), StatusJammed);
        EXPECT_EQ(Machine.Cpu.PC, 0x1000);
    }
    EXPECT_TRUE(RowIs(299, Untouched));
}

TEST_F(FrameDriver, BlankedRowsAreZeroWhileCollisionsStillLatch) {
    Write(PF0, 0xF0); // pixels 0-15
    Write(GRP0, 0xFF); // at pixel 0
    Machine.Cpu.A = 0x02;
    Load({StaZp, VBLANK, StaZp, WSYNC, JmpAbs, 0x02, 0x10});
    EXPECT_EQ(Frame(), StatusGoOn);
    for (int k = 1; k < SurfaceHeight; ++k) ASSERT_TRUE(RowIs(k, 0x00)) << k;
    EXPECT_TRUE(Machine.Tia.CollisionWord & 0x0020); // P0 with PF
}

TEST_F(FrameDriver, PaddleLatchTurnsOnAfterTheLineOfItsPosition) {
    // Counts lines in X until INPT0 bit 7 turns on and keeps the count in RAM 0x80.
    const auto loadLineCounter = [] {
        Machine.CyclesInLine = 0;
        AddressSpace[INPT0] = AddressSpace[INPT1] = AddressSpace[0x80] = 0;
        Load({LdxImm, 0x00, StaZp, WSYNC, Inx, BitZp, INPT0, Bpl, 0xF9, StxZp, 0x80,
              StaZp, WSYNC, JmpAbs, 0x0B, 0x10});
    };
    loadLineCounter();
    ASSERT_EQ(Machine.Paddle0Position, 100);
    Frame();
    EXPECT_EQ(AddressSpace[0x80], 200);
    EXPECT_EQ(AddressSpace[INPT0], 0x80);
    EXPECT_EQ(AddressSpace[INPT1], 0x80);

    Machine.SwchaInput = 0xBF; // left joystick pushed left
    for (int i = 0; i < 8; ++i) Frame(); // frames 2-9: steps on 4 and 8
    EXPECT_EQ(Machine.Paddle0Position, 98);
    Machine.SwchaInput = 0xFF;
    loadLineCounter();
    Frame();
    EXPECT_EQ(AddressSpace[0x80], 202);
}

TEST_F(FrameDriver, PaddleSteersEveryFourthFrameWithinItsRange) {
    LoadVsyncLoop();
    // {start, SWCHA, frames, position after them}
    const std::tuple<uint8_t, uint8_t, int, uint8_t> cases[] = {
        {100, 0x7F, 3, 100}, {100, 0x7F, 4, 101}, {100, 0x7F, 12, 103}, {100, 0xBF, 8, 98},
        {33, 0xBF, 8, 33},   {34, 0xBF, 8, 33},   {220, 0x7F, 8, 220},  {100, 0x3F, 8, 100},
    };
    for (auto [start, swcha, frames, expected] : cases) {
        SCOPED_TRACE(testing::Message() << int(start) << " SWCHA " << int(swcha) << " " << frames);
        Machine.FrameCounter = 0;
        Machine.Paddle0Position = start;
        Machine.SwchaInput = swcha;
        for (int i = 0; i < frames; ++i) EXPECT_EQ(Frame(), StatusFrameEnd);
        EXPECT_EQ(Machine.Paddle0Position, expected);
    }
}

TEST_F(FrameDriver, FrameStartCopiesTheLiveInputs) {
    LoadVsyncLoop();
    Machine.SwchaInput = 0x5A;
    Machine.SwchbInput = 0x0B;
    Machine.Inpt4Input = 0x00;
    Machine.Inpt5Input = 0x80;
    AddressSpace[INPT5] = 0x00;
    Frame();
    EXPECT_EQ(AddressSpace[SWCHA], 0x5A);
    EXPECT_EQ(AddressSpace[SWCHB], 0x0B);
    EXPECT_EQ(AddressSpace[INPT4], 0x00);
    EXPECT_EQ(AddressSpace[INPT5], 0x80);
}

TEST_F(FrameDriver, WsyncAtCycle40SleepsTheRestOfTheLine) {
    // LDA zp (3) and 17 NOPs end at 37; STA WSYNC ends at 40; line 2 writes VSYNC.
    AddressSpace[0x80] = 0x02;
    Load({LdaZp, 0x80});
    LoadNops(0x1002, 17);
    Load({StaZp, WSYNC, StaZp, VSYNC}, 0x1013);
    Machine.Cpu.PC = 0x1000;
    StartCycleTimer(200);
    EXPECT_EQ(Frame(), StatusFrameEnd);
    EXPECT_EQ(Machine.LineCounter, 298);
    EXPECT_EQ(Machine.CyclesInLine, 3);
    EXPECT_EQ(Machine.Riot.TimerCount, 200 - (40 + 36 + 3));
}

TEST_F(FrameDriver, InstructionEndingAtCycle78StartsTheNextLineAtCycle2) {
    // 71 cycles, JMP to 0x10FD (ends at 74), BNE across a page (predicted 76, takes 4: ends at 78).
    AddressSpace[0x80] = 0x02;
    Load({LdaZp, 0x80});
    LoadNops(0x1002, 34);
    Load({JmpAbs, 0xFD, 0x10}, 0x1024);
    Load({Bne, 0x01}, 0x10FD);
    Load({StaZp, VSYNC}, 0x1100);
    Machine.Cpu.PC = 0x1000;
    StartCycleTimer(200);
    EXPECT_EQ(Frame(), StatusFrameEnd);
    EXPECT_EQ(Machine.LineCounter, 298);
    EXPECT_EQ(Machine.CyclesInLine, 2 + 3);
    EXPECT_EQ(Machine.Riot.TimerCount, 200 - (78 + 3));
}

TEST_F(FrameDriver, WsyncEndingPastTheLineEndSleepsNothing) {
    // The previous frame ended with a VSYNC write at cycle 76; this one begins with STA WSYNC.
    Machine.Cpu.A = 0x02;
    Load({StaZp, WSYNC, StaZp, VSYNC});
    Machine.CyclesInLine = 76;
    StartCycleTimer(200);
    EXPECT_EQ(Frame(), StatusFrameEnd);
    EXPECT_EQ(Machine.LineCounter, 298);
    EXPECT_EQ(Machine.CyclesInLine, 3);
    EXPECT_EQ(Machine.Riot.TimerCount, 200 - 6);
    EXPECT_EQ(Machine.Riot.TimerExpired, 0);
}

} // namespace
