#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "tenbrook/console.h"
#include "tenbrook/console_state.h"
#include "test_render_support.h"
#include "tia/video/renderer.h"

namespace {

using namespace render_test;

constexpr uint8_t Bk = 0x02, P0Colour = 0x1E, P1Colour = 0x2E, PfColour = 0x44;

class Renderer : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Write(COLUBK, Bk);
        Write(COLUP0, P0Colour);
        Write(COLUP1, P1Colour);
        Write(COLUPF, PfColour);
    }
    // Draws one line with the registers as they stand: the CPU halts in the blank.
    static RunStatus DrawStillLine() {
        Load({StaZp, WSYNC});
        return RenderScanline();
    }
    // The line shows `colour` exactly on [first, last] ranges and Bk elsewhere.
    static void ExpectRuns(uint8_t colour, std::vector<std::pair<int, int>> runs) {
        for (int x = 0; x < VisiblePixels; ++x) {
            bool inside = false;
            for (auto [first, last] : runs) inside |= x >= first && x <= last;
            EXPECT_EQ(LineBuffer[x], inside ? colour : Bk) << "pixel " << x;
        }
    }
};

TEST_F(Renderer, LineWithoutObjectsShowsTheBackground) {
    EXPECT_EQ(DrawStillLine(), StatusWsync);
    ExpectRuns(Bk, {});
    // Nothing ran after the WSYNC write.
    EXPECT_EQ(Machine.Cpu.PC, 0x1002);
    EXPECT_EQ(Machine.CyclesInLine, 3);
    EXPECT_EQ(Machine.WsyncHalt, 0xFF);
    EXPECT_EQ(Machine.Tia.CollisionWord, 0);
}

TEST_F(Renderer, PlayerCopiesAreClippedAtTheRightEdge) {
    const std::tuple<uint8_t, int32_t, std::vector<std::pair<int, int>>> cases[] = {
        {0x00, 156, {{156, 159}}},
        {0x03, 120, {{120, 127}, {136, 143}, {152, 159}}},
        {0x03, 150, {{150, 157}}},  // the second copy would start at 166
        {0x06, 90, {{90, 97}, {122, 129}, {154, 159}}},
        {0x04, 0, {{0, 7}, {64, 71}}},
    };
    for (const auto& [nusiz, position, runs] : cases) {
        SCOPED_TRACE(testing::Message() << "NUSIZ " << int(nusiz) << " at " << position);
        Write(NUSIZ0, nusiz);
        Write(GRP0, 0xFF);
        Machine.Tia.Player[0].Position = position;
        DrawStillLine();
        ExpectRuns(P0Colour, runs);
    }
}

TEST_F(Renderer, PlayerGraphicsFollowReflectionDelayAndWidth) {
    struct Case {
        uint8_t Grp, OldGrp, Vdel, Refp, Nusiz;
        std::vector<std::pair<int, int>> Runs;
    };
    const Case cases[] = {
        {0xC1, 0x00, 0, 0x00, 0x00, {{10, 11}, {17, 17}}},
        {0xC1, 0x00, 0, 0x08, 0x00, {{10, 10}, {16, 17}}}, // reflected
        {0x01, 0x80, 1, 0x00, 0x00, {{10, 10}}},           // the delayed copy is drawn
        {0x00, 0x80, 1, 0x00, 0x00, {{10, 10}}},           // started by VDELP0 alone
        {0x40, 0x00, 0, 0x00, 0x05, {{12, 13}}},           // double width
        {0x81, 0x00, 0, 0x00, 0x07, {{10, 13}, {38, 41}}}, // quad width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "GRP0 " << int(c.Grp) << " REFP0 " << int(c.Refp));
        Write(NUSIZ0, c.Nusiz);
        Write(GRP0, c.Grp);
        Write(VDELP0, c.Vdel);
        Write(REFP0, c.Refp);
        Machine.Tia.Player[0].OldGraphics = c.OldGrp;
        Machine.Tia.Player[0].Position = 10;
        DrawStillLine();
        ExpectRuns(P0Colour, c.Runs);
    }
}

TEST_F(Renderer, MissilesFollowTheirPlayersCopiesAndHideWhileLocked) {
    Write(NUSIZ0, 0x13); // three close copies, missile 2 wide
    Write(ENAM0, 0x02);
    Machine.Tia.Missile[0].Position = 30;
    DrawStillLine();
    ExpectRuns(P0Colour, {{30, 31}, {46, 47}, {62, 63}});

    Write(RESMP0, 0x02);
    DrawStillLine();
    ExpectRuns(P0Colour, {});

    Write(RESMP0, 0x00);
    Write(ENAM0, 0x00);
    Write(NUSIZ1, 0x20);
    Write(ENAM1, 0x02);
    Machine.Tia.Missile[1].Position = 100;
    DrawStillLine();
    ExpectRuns(P1Colour, {{100, 103}});
}

TEST_F(Renderer, BallOfColourZeroLetsLaterPlayfieldGroupsShowThrough) {
    Write(COLUPF, 0x00);
    Write(COLUBK, 0x88);
    Write(CTRLPF, 0x30); // ball 8 wide
    Write(ENABL, 0x02);
    Machine.Tia.Ball.Position = 2;
    DrawStillLine();
    for (int x = 0; x < VisiblePixels; ++x)
        EXPECT_EQ(LineBuffer[x], (x == 2 || x == 3) ? 0x00 : 0x88) << x;
    for (int x = 2; x <= 9; ++x) EXPECT_EQ(ObjectMask[x], MaskBall) << x;

    // With VDELBL the ball follows the delayed enable bit.
    Write(COLUPF, PfColour);
    Write(COLUBK, Bk);
    Write(ENABL, 0x00);
    Machine.Tia.Ball.OldEnable = 0x02;
    Write(VDELBL, 0x01);
    DrawStillLine();
    ExpectRuns(PfColour, {{2, 9}});
}

TEST_F(Renderer, PriorityAndCollisionsFollowCtrlpf) {
    // Playfield group 0 (pixels 0-3) and, repeated or reflected, group 20 or 39.
    struct Case {
        uint8_t Ctrlpf;
        uint8_t At0, At1, At80, At81, At156;
        uint16_t Collisions;
    };
    const Case cases[] = {
        {0x00, PfColour, P0Colour, PfColour, P1Colour, Bk, 0x00A0},
        {0x04, PfColour, PfColour, PfColour, PfColour, Bk, 0x00A0},
        {0x02, P0Colour, P0Colour, P1Colour, P1Colour, Bk, 0x00A0}, // score colours
        {0x01, PfColour, P0Colour, Bk, P1Colour, PfColour, 0x0020}, // reflected right half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "CTRLPF " << int(c.Ctrlpf));
        Machine.Tia.CollisionWord = 0;
        Write(CTRLPF, c.Ctrlpf);
        Write(PF0, 0x10);
        Write(GRP0, 0x80);
        Write(GRP1, 0x80);
        Machine.Tia.Player[0].Position = 1;
        Machine.Tia.Player[1].Position = 81;
        DrawStillLine();
        EXPECT_EQ(LineBuffer[0], c.At0);
        EXPECT_EQ(LineBuffer[1], c.At1);
        EXPECT_EQ(LineBuffer[80], c.At80);
        EXPECT_EQ(LineBuffer[81], c.At81);
        EXPECT_EQ(LineBuffer[156], c.At156);
        EXPECT_EQ(Machine.Tia.CollisionWord, c.Collisions);
    }
}

TEST_F(Renderer, OverlappingObjectsLatchEveryPair) {
    Write(GRP0, 0x80);
    Write(GRP1, 0x80);
    Write(ENAM1, 0x02);
    Machine.Tia.Player[0].Position = Machine.Tia.Player[1].Position = Machine.Tia.Missile[1].Position = 50;
    DrawStillLine();
    EXPECT_EQ(LineBuffer[50], P0Colour); // number 0 in front of number 1
    EXPECT_EQ(Machine.Tia.CollisionWord, 0x800C); // P0-P1, M1-P0, M1-P1
    Write(GRP0, 0x00);
    DrawStillLine();
    EXPECT_EQ(LineBuffer[50], P1Colour);

    EXPECT_EQ(PriorityNormal[0], 0);
    EXPECT_EQ(PriorityNormal[MaskMissile1 | MaskBall], 2);
    EXPECT_EQ(PriorityNormal[MaskMissile0 | MaskPlayer1], 3);
    EXPECT_EQ(PriorityPlayfieldFirst[MaskBall | MaskPlayer0], 1);
    EXPECT_EQ(PriorityPlayfieldFirst[MaskMissile1], 2);
}

TEST_F(Renderer, ObjectsStartingAtTheLastPixelStayInsideTheMargins) {
    Write(NUSIZ0, 0x37); // quad player, missile 8 wide
    Write(NUSIZ1, 0x37);
    Write(CTRLPF, 0x30);
    Write(GRP0, 0xFF);
    Write(GRP1, 0xFF);
    Write(ENAM0, 0x02);
    Write(ENAM1, 0x02);
    Write(ENABL, 0x02);
    TiaState& t = Machine.Tia;
    t.Player[0].Position = t.Player[1].Position = t.Missile[0].Position = t.Missile[1].Position = t.Ball.Position = 159;
    DrawStillLine();
    EXPECT_EQ(LineBuffer[159], P0Colour);
    EXPECT_EQ(ObjectMask[159], 0x3E);
    ExpectRuns(P0Colour, {{159, 159}});

    // Objects at 160 or beyond are not drawn at all.
    t.Player[0].Position = t.Player[1].Position = t.Missile[0].Position = t.Missile[1].Position = t.Ball.Position = 160;
    t.CollisionWord = 0;
    DrawStillLine();
    ExpectRuns(Bk, {});
    EXPECT_EQ(t.CollisionWord, 0);
}

// LDA #0x44, then NOPs: `twoCycle` two-cycle instructions in all before STA COLUBK; STA WSYNC.
void LoadColubkWrite(int twoCycle) {
    AddressSpace[0x1000] = LdaImm;
    AddressSpace[0x1001] = PfColour;
    LoadNops(0x1002, twoCycle - 1);
    const uint32_t a = 0x1002 + static_cast<uint32_t>(twoCycle - 1);
    const uint8_t tail[] = {StaZp, COLUBK, StaZp, WSYNC};
    std::memcpy(AddressSpace + a, tail, sizeof tail);
    Machine.Cpu.PC = 0x1000;
}

TEST_F(Renderer, MidLineWriteTakesEffectAtTheNextPlayfieldGroup) {
    // {two-cycle instructions before the write, first pixel in the new colour}
    const std::pair<int, int> cases[] = {
        {10, 4},  // first instruction after the blank: ends at cycle 23, runs at pixel 1
        {12, 12}, // ends at 27, runs at pixel 12 (lookahead 1) before group 12 is drawn
        {17, 44}, // ends at 37, runs at pixel 42; group 40 already took the old colour
    };
    for (auto [twoCycle, firstNew] : cases) {
        SCOPED_TRACE(testing::Message() << twoCycle << " instructions before the write");
        Write(COLUBK, Bk);
        Machine.CyclesInLine = 0;
        LoadColubkWrite(twoCycle);
        EXPECT_EQ(RenderScanline(), StatusWsync);
        for (int x = 0; x < VisiblePixels; ++x)
            ASSERT_EQ(LineBuffer[x], x < firstNew ? Bk : PfColour) << "pixel " << x;
    }
}

TEST_F(Renderer, InstructionEndingPastCycle76RunsInTheNextLine) {
    // {cycles before a 4-cycle STA COLUBK, whether it runs in this line}
    for (auto [before, runsNow] : {std::pair{72, true}, {73, false}}) {
        SCOPED_TRACE(before);
        ClearMachineForTesting();
        Write(COLUBK, Bk);
        AddressSpace[0x80] = PfColour;
        // LDA #/LDA zp (2 or 3 cycles), NOPs up to `before`, STA COLUBK (absolute), STA WSYNC.
        const bool odd = before % 2;
        Load({odd ? LdaZp : LdaImm, odd ? uint8_t{0x80} : PfColour});
        const int nops = (before - (odd ? 3 : 2)) / 2;
        LoadNops(0x1002, nops);
        const uint32_t a = 0x1002 + static_cast<uint32_t>(nops);
        const uint8_t tail[] = {StaAbs, COLUBK, 0x00, StaZp, WSYNC};
        std::memcpy(AddressSpace + a, tail, sizeof tail);

        EXPECT_EQ(RenderScanline(), StatusGoOn);
        ExpectRuns(Bk, {});
        EXPECT_EQ(Machine.Tia.Playfield.Background, runsNow ? PfColour : Bk);
        EXPECT_EQ(Machine.CyclesInLine, runsNow ? 76 : 73);
        EXPECT_EQ(Machine.Cpu.PC, runsNow ? a + 3 : a);
        if (!runsNow) {
            Machine.CyclesInLine -= 76;
            EXPECT_EQ(RenderScanline(), StatusWsync);
            ExpectRuns(PfColour, {{0, 159}});
            EXPECT_EQ(Machine.CyclesInLine, 4);
        }
    }
}

TEST_F(Renderer, ObjectResetsMoveTheBallAtOnceAndPlayersFromTheNextLine) {
    Write(GRP0, 0x80);
    Write(ENABL, 0x02);
    Machine.Tia.Player[0].Position = 100;
    Machine.Tia.Ball.Position = 140;
    // 11 NOPs to cycle 22; STA RESP0 ends at 25 (pixel 7, PosP0 12); STA RESBL at 28 (pixel 15, PosBl 20).
    LoadNops(0x1000, 11);
    const uint8_t tail[] = {StaZp, RESP0, StaZp, RESBL, StaZp, WSYNC};
    std::memcpy(AddressSpace + 0x100B, tail, sizeof tail);
    Machine.Cpu.PC = 0x1000;
    EXPECT_EQ(RenderScanline(), StatusWsync);
    EXPECT_EQ(Machine.Tia.Player[0].Position, 12);
    EXPECT_EQ(Machine.Tia.Ball.Position, 20);
    EXPECT_EQ(LineBuffer[100], P0Colour);
    EXPECT_EQ(LineBuffer[12], Bk);
    EXPECT_EQ(LineBuffer[20], PfColour);
    EXPECT_EQ(LineBuffer[140], Bk);

    Machine.CyclesInLine = 0;
    DrawStillLine();
    EXPECT_EQ(LineBuffer[12], P0Colour);
    EXPECT_EQ(LineBuffer[100], Bk);
}

TEST_F(Renderer, FrameEndAndJamAbandonTheLineAtOnce) {
    std::memset(LineBuffer, 0xEE, sizeof LineBuffer);
    Load({JamOp});
    EXPECT_EQ(RenderScanline(), StatusJammed);
    EXPECT_EQ(Machine.Cpu.PC, 0x1000);

    Load({LdaImm, 0x02, StaZp, VSYNC, StaZp, WSYNC});
    EXPECT_EQ(RenderScanline(), StatusFrameEnd);
    EXPECT_EQ(Machine.Cpu.PC, 0x1004);
    EXPECT_EQ(LineBuffer[0], 0xEE);

    // A VSYNC write ending at cycle 27 runs at pixel 12: pixels from there on are not drawn.
    Machine.CyclesInLine = 0;
    AddressSpace[0x1000] = LdaImm;
    AddressSpace[0x1001] = 0x02;
    LoadNops(0x1002, 11);
    Load({StaZp, VSYNC}, 0x100D);
    Machine.Cpu.PC = 0x1000;
    EXPECT_EQ(RenderScanline(), StatusFrameEnd);
    for (int x = 0; x < VisiblePixels; ++x) EXPECT_EQ(LineBuffer[x], x < 12 ? Bk : 0xEE) << x;

    // VBLANK writes do not end the line.
    Machine.CyclesInLine = 0;
    Load({LdaImm, 0x02, StaZp, VBLANK, StaZp, WSYNC});
    EXPECT_EQ(RenderScanline(), StatusWsync);
}

// Runs `lines` lines of an endless loop that writes `target` once per pass; returns the
// instructions run in each line, checking that the line's cycle count stays in range.
std::vector<uint32_t> InstructionsPerLine(uint8_t target, int lines) {
    ClearMachineForTesting();
    Machine.Cpu.PC = 0x1000;
    const uint8_t loop[] = {StaZp, target, Nop, Nop, Nop, Nop, Nop, Nop, Nop, Nop, Nop, Nop,
                            JmpAbs, 0x00, 0x10};
    std::memcpy(AddressSpace + 0x1000, loop, sizeof loop);
    std::vector<uint32_t> counts;
    int32_t lowest = 76, highest = 76;
    for (int line = 0; line < lines; ++line) {
        const uint32_t before = Machine.TraceIndex;
        EXPECT_EQ(RenderScanline(), StatusGoOn);
        lowest = std::min(lowest, Machine.CyclesInLine);
        highest = std::max(highest, Machine.CyclesInLine);
        Machine.CyclesInLine -= 76;
        counts.push_back(Machine.TraceIndex - before);
    }
    EXPECT_GE(lowest, 70);
    EXPECT_LE(highest, 78);
    return counts;
}

TEST_F(Renderer, RsyncLeavesTheCpuRunningAtFullSpeed) {
    const std::vector<uint32_t> withRsync = InstructionsPerLine(RSYNC, 200);
    const std::vector<uint32_t> withoutRsync = InstructionsPerLine(0x2D, 200);
    EXPECT_EQ(withRsync, withoutRsync);
    for (uint32_t n : withRsync) EXPECT_GE(n, 25u);
}

} // namespace

// A write of the value a register's image byte already holds still takes effect where the
// decoded colour or playfield differs from it, as after a reset, which clears the image bytes and
// keeps what was decoded: the line changes from the write's pixel on.
TEST_F(Renderer, AWriteMatchingTheImageByteStillChangesWhatWasDecoded) {
    struct Case {
        const char* What;
        uint16_t Register;
        uint8_t Before; // written first, then the image byte is cleared as a reset clears it
        int Nops;       // before LDA #0 and the write: 16 put it near pixel 42, 24 near pixel 90
        int BeforePixel, AfterPixel;
        uint8_t BeforeColour, AfterColour;
    };
    const Case cases[] = {
        {"COLUBK", COLUBK, 0x88, 16, 1, 159, 0x88, 0x00},
        {"PF0", PF0, 0xF0, 16, 1, 81, PfColour, Bk},
        {"PF1", PF1, 0xFF, 16, 17, 97, PfColour, Bk},
        {"PF2", PF2, 0xFF, 24, 50, 130, PfColour, Bk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ClearMachineForTesting();
        SetUp();
        Write(c.Register, c.Before);
        AddressSpace[c.Register] = 0;
        LoadNops(0x1000, c.Nops);
        Load({LdaImm, 0x00, StaZp, static_cast<uint8_t>(c.Register), StaZp, WSYNC},
             0x1000 + static_cast<uint32_t>(c.Nops));
        Machine.Cpu.PC = 0x1000;
        RenderScanline();
        EXPECT_EQ(LineBuffer[c.BeforePixel], c.BeforeColour);
        EXPECT_EQ(LineBuffer[c.AfterPixel], c.AfterColour);
    }
}

// The playfield's colours are decoded at the register writes; a restore and a colour write in
// score mode must leave them as the registers say, with no frame run in between.
TEST_F(Renderer, ThePlayfieldShowsWhatARestoreOrAScoreColourLeaves) {
    constexpr uint8_t NewColour = 0x5A;
    const std::vector<std::pair<int, int>> pf1Groups = {{16, 47}, {96, 127}}; // PF1 $FF, repeated
    {
        SCOPED_TRACE("snapshot");
        Write(PF1, 0xFF);
        ConsoleSnapshot snapshot;
        Console::TakeSnapshot(snapshot);
        Write(PF1, 0x00);
        Write(COLUPF, NewColour);
        Console::RestoreSnapshot(snapshot);
        DrawStillLine();
        ExpectRuns(PfColour, pf1Groups);
    }
    {
        SCOPED_TRACE("state");
        SetUp();
        Write(PF1, 0xFF);
        const std::vector<uint8_t> state = Console::SaveState();
        Write(PF1, 0x00);
        Write(COLUBK, NewColour);
        ASSERT_TRUE(Console::RestoreState(state));
        DrawStillLine();
        ExpectRuns(PfColour, pf1Groups);
    }
    {
        SCOPED_TRACE("score mode");
        SetUp();
        Write(CTRLPF, 0x02);
        Write(PF1, 0xFF);
        Write(COLUP0, NewColour);
        DrawStillLine();
        for (const auto& [first, last] : pf1Groups)
            for (int x = first; x <= last; ++x)
                EXPECT_EQ(LineBuffer[x], x < VisiblePixels / 2 ? NewColour : P1Colour) << "pixel " << x;
    }
}
