#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "bus/bus.h"
#include "core/machine.h"
#include "tia/video/registers.h"
#include "tia/video/renderer.h"

namespace {

class TiaRegisters : public ::testing::Test {
protected:
    void SetUp() override { ClearMachineForTesting(); }

    static RunStatus Write(uint8_t address, uint8_t value) {
        Machine.Cpu.CurrentStatus = StatusGoOn;
        TiaWriteTable[address](value);
        return Machine.Cpu.CurrentStatus;
    }
    // A write by an instruction of `cycles` cycles that ends at `endCycle` of the line.
    static void WriteEndingAt(int32_t endCycle, uint8_t address, uint32_t cycles = 3) {
        Machine.CyclesInLine = endCycle - static_cast<int32_t>(cycles);
        Machine.Cpu.InstructionCycles = cycles;
        Write(address, 0);
    }
};

TEST_F(TiaRegisters, ResetsPlaceObjectsFromTheCycleTheWriteEnds) {
    TiaState& t = Machine.Tia;
    const std::tuple<uint8_t, int32_t TiaState::*, int32_t, int32_t> cases[] = {
        {0x10, &TiaState::PosP0, 21, 0},   {0x10, &TiaState::PosP0, 30, 27},
        {0x10, &TiaState::PosP0, 76, 165}, {0x11, &TiaState::PosP1, 30, 27},
        {0x12, &TiaState::PosM0, 30, 26},  {0x13, &TiaState::PosM1, 40, 56},
        {0x14, &TiaState::PosBl, 10, 0},   {0x14, &TiaState::PosBl, 22, 2},
    };
    for (auto [address, field, cycle, expected] : cases) {
        t.*field = 99;
        WriteEndingAt(cycle, address);
        EXPECT_EQ(t.*field, expected) << "register " << int(address) << " at cycle " << cycle;
        EXPECT_EQ(AddressSpace[address], 0x00); // strobes keep no image byte
    }
    // The page-crossing cycle counted in InstructionCycles moves the reset with it.
    WriteEndingAt(30, 0x10, 5);
    EXPECT_EQ(t.PosP0, 27);

    WriteEndingAt(76, 0x10);
    ASSERT_EQ(t.PosP0, 165);
    Write(0x2A, 0); // HMOVE with no motion still folds an off-line position back
    EXPECT_EQ(t.PosP0, 5);
}

TEST_F(TiaRegisters, MotionRegistersDecodeTheHighNibble) {
    TiaState& t = Machine.Tia;
    const std::pair<uint8_t, int32_t TiaState::*> registers[] = {
        {0x20, &TiaState::MotionP0}, {0x21, &TiaState::MotionP1}, {0x22, &TiaState::MotionM0},
        {0x23, &TiaState::MotionM1}, {0x24, &TiaState::MotionBl},
    };
    const std::pair<uint8_t, int32_t> values[] = {{0x70, -7}, {0x80, 8}, {0xF0, 1}, {0x0F, 0}, {0x10, -1}};
    for (auto [address, field] : registers)
        for (auto [value, motion] : values) {
            Write(address, value);
            EXPECT_EQ(t.*field, motion) << int(address) << " " << int(value);
            EXPECT_EQ(AddressSpace[address], value);
        }

    Write(0x2B, 0); // HMCLR
    for (auto [address, field] : registers) {
        EXPECT_EQ(t.*field, 0);
        EXPECT_EQ(AddressSpace[address], 0);
    }
}

TEST_F(TiaRegisters, HmoveMovesEveryObjectWithOneWrapCorrection) {
    TiaState& t = Machine.Tia;
    t.PosP0 = 2;   t.MotionP0 = -7; // wraps left
    t.PosP1 = 159; t.MotionP1 = 8;  // wraps right
    t.PosM0 = 100; t.MotionM0 = 3;
    t.PosM1 = 0;   t.MotionM1 = -1;
    t.PosBl = 165; t.MotionBl = 8;  // off-line position: one correction only
    Write(0x2A, 0);
    EXPECT_EQ(t.PosP0, 155);
    EXPECT_EQ(t.PosP1, 7);
    EXPECT_EQ(t.PosM0, 103);
    EXPECT_EQ(t.PosM1, 159);
    EXPECT_EQ(t.PosBl, 13);
}

TEST_F(TiaRegisters, ResmpPlacesTheMissileOnItsPlayerOnlyWhenBitOneIsClear) {
    TiaState& t = Machine.Tia;
    t.PosP0 = 158;
    t.PosM0 = 40;
    Write(0x28, 0x02);
    EXPECT_EQ(t.PosM0, 40);
    EXPECT_EQ(AddressSpace[0x28], 0x02);
    Write(0x28, 0x00);
    EXPECT_EQ(t.PosM0, 162); // no wrap
    t.PosP0 = 10;
    Write(0x28, 0x00);
    EXPECT_EQ(t.PosM0, 14);
    t.PosP1 = 60;
    Write(0x29, 0xFD);
    EXPECT_EQ(t.PosM1, 64);
}

// Group g of the 40 playfield groups of a line, as the hardware orders the bits.
bool HardwarePlayfieldBit(int g, uint8_t pf0, uint8_t pf1, uint8_t pf2, bool reflect) {
    if (g >= 20) g = reflect ? 39 - g : g - 20;
    if (g < 4) return pf0 & (0x10 << g);
    if (g < 12) return pf1 & (0x80 >> (g - 4));
    return pf2 & (1 << (g - 12));
}

TEST_F(TiaRegisters, PlayfieldNibblesAreInDisplayOrder) {
    Write(0x0D, 0x10);
    EXPECT_EQ(Machine.Tia.PfNibbles[0], 1);
    EXPECT_EQ(Machine.Tia.PfNibbles[5], 1);
    EXPECT_EQ(Machine.Tia.PfNibbles[14], 8);
    EXPECT_EQ(AddressSpace[0x0D], 0x10);
    Write(0x0E, 0x80);
    EXPECT_EQ(Machine.Tia.PfNibbles[1], 1);
    EXPECT_EQ(Machine.Tia.PfNibbles[6], 1);
    EXPECT_EQ(Machine.Tia.PfNibbles[13], 8);
    Write(0x0D, 0x1F);
    EXPECT_EQ(AddressSpace[0x0D], 0x10); // PF0 keeps its upper nibble only

    for (auto [pf0, pf1, pf2] : {std::tuple{0xA0, 0x5C, 0x3A}, {0x60, 0x81, 0xC4}, {0xF0, 0xFF, 0x01}}) {
        Write(0x0D, static_cast<uint8_t>(pf0));
        Write(0x0E, static_cast<uint8_t>(pf1));
        Write(0x0F, static_cast<uint8_t>(pf2));
        for (bool reflect : {false, true}) {
            Write(0x0A, reflect ? 0x01 : 0x00);
            for (int g = 0; g < 40; ++g) {
                const int entry = g < 20 ? g / 4 : Machine.Tia.PfRightBase + g / 4;
                const bool shown = Machine.Tia.PfNibbles[entry] & (1 << (g % 4));
                EXPECT_EQ(shown, HardwarePlayfieldBit(g, pf0, pf1, pf2, reflect))
                    << "group " << g << " reflect " << reflect;
            }
        }
    }
}

TEST_F(TiaRegisters, NusizAndCtrlpfPrecomputeSizesCopiesAndPriority) {
    const TiaState& t = Machine.Tia;
    Write(0x04, 0x36);
    EXPECT_EQ(t.P0Copies, 3);
    EXPECT_EQ(t.P0CopySpacing, 32);
    EXPECT_EQ(t.P0PixelWidth, 1);
    EXPECT_EQ(t.M0Width, 8);
    Write(0x05, 0x17);
    EXPECT_EQ(t.P1Copies, 1);
    EXPECT_EQ(t.P1CopySpacing, 0);
    EXPECT_EQ(t.P1PixelWidth, 4);
    EXPECT_EQ(t.M1Width, 2);
    Write(0x05, 0x24);
    EXPECT_EQ(t.P1Copies, 2);
    EXPECT_EQ(t.P1CopySpacing, 64);
    EXPECT_EQ(t.M1Width, 4);

    Write(0x0A, 0x37);
    EXPECT_EQ(t.PfRightBase, 5);
    EXPECT_EQ(t.ScoreMode, 1);
    EXPECT_EQ(t.ActivePriority, PriorityPlayfieldFirst);
    EXPECT_EQ(t.BallWidth, 8);
    Write(0x0A, 0x10);
    EXPECT_EQ(t.PfRightBase, 0);
    EXPECT_EQ(t.ScoreMode, 0);
    EXPECT_EQ(t.ActivePriority, PriorityNormal);
    EXPECT_EQ(t.BallWidth, 2);
}

TEST_F(TiaRegisters, ColourRegistersKeepAllEightBits) {
    Write(0x06, 0x1F);
    Write(0x07, 0x2E);
    Write(0x08, 0x3D);
    Write(0x09, 0x4C);
    EXPECT_EQ(Machine.Tia.ColorP0, 0x1F);
    EXPECT_EQ(Machine.Tia.ColorP1, 0x2E);
    EXPECT_EQ(Machine.Tia.ColorPf, 0x3D);
    EXPECT_EQ(Machine.Tia.ColorBk, 0x4C);
    EXPECT_EQ(AddressSpace[0x09], 0x4C);
}

TEST_F(TiaRegisters, SyncAndBlankRaiseTheirStatuses) {
    EXPECT_EQ(Write(0x00, 0x02), StatusFrameEnd);
    EXPECT_EQ(Write(0x00, 0x02), StatusFrameEnd); // a repeated write raises it again
    EXPECT_EQ(Write(0x00, 0x00), StatusGoOn);
    EXPECT_EQ(AddressSpace[0x00], 0x00);

    for (unsigned i = 0x38; i <= 0x3B; ++i) AddressSpace[i] = 0x80;
    EXPECT_EQ(Write(0x01, 0x42), StatusVblankOn);
    EXPECT_EQ(Machine.Tia.VblankOn, 1);
    for (unsigned i = 0x38; i <= 0x3B; ++i) EXPECT_EQ(AddressSpace[i], 0x80);
    EXPECT_EQ(Write(0x01, 0x80), StatusVblankOff);
    EXPECT_EQ(Machine.Tia.VblankOn, 0);
    for (unsigned i = 0x38; i <= 0x3B; ++i) EXPECT_EQ(AddressSpace[i], 0x00);
    EXPECT_EQ(AddressSpace[0x01], 0x80);

    EXPECT_EQ(Write(0x02, 0x00), StatusWsync);
}

TEST_F(TiaRegisters, RsyncChangesNothing) {
    Machine.CyclesInLine = 40;
    Machine.Cpu.InstructionCycles = 3;
    AddressSpace[0x03] = 0x55;
    EXPECT_EQ(Write(0x03, 0xAA), StatusGoOn);
    EXPECT_EQ(Machine.CyclesInLine, 40);
    EXPECT_EQ(AddressSpace[0x03], 0x55);
}

TEST_F(TiaRegisters, GraphicsWritesKeepTheDelayedCopies) {
    const TiaState& t = Machine.Tia;
    Write(0x1F, 0x02); // ENABL alone does not reach OldEnabl
    EXPECT_EQ(t.OldEnabl, 0);
    Write(0x1B, 0x11); // GRP0
    Write(0x1C, 0x22); // GRP1: OldGrp0 := GRP0, OldEnabl := ENABL
    EXPECT_EQ(t.OldGrp0, 0x11);
    EXPECT_EQ(t.OldEnabl, 0x02);
    EXPECT_EQ(t.OldGrp1, 0x00);
    Write(0x1B, 0x33); // GRP0: OldGrp1 := GRP1
    EXPECT_EQ(t.OldGrp1, 0x22);
    EXPECT_EQ(t.OldGrp0, 0x11);
    EXPECT_EQ(AddressSpace[0x1B], 0x33);
    EXPECT_EQ(AddressSpace[0x1C], 0x22);
}

TEST_F(TiaRegisters, CxclrClearsLatchesAndTheirReadCopies) {
    Machine.Tia.CollisionWord = 0xFFFF;
    for (unsigned i = 0x30; i <= 0x37; ++i) AddressSpace[i] = 0xC0;
    Write(0x2C, 0);
    EXPECT_EQ(Machine.Tia.CollisionWord, 0);
    for (unsigned i = 0x30; i <= 0x37; ++i) EXPECT_EQ(AddressSpace[i], 0);
}

TEST_F(TiaRegisters, AudioWritesSetDividerAndVolumeOnly) {
    ToneChannel& c0 = Machine.Audio.Channel[0];
    ToneChannel& c1 = Machine.Audio.Channel[1];
    c0.ToneCounter = 5;
    c0.ToneLevel = 77;
    Write(0x15, 0xFC); // AUDC0 0x0C: tripled divider
    Write(0x17, 0xFF); // AUDF0 0x1F
    EXPECT_EQ(AddressSpace[0x15], 0x0C);
    EXPECT_EQ(AddressSpace[0x17], 0x1F);
    EXPECT_EQ(c0.ToneDivider, 96);
    Write(0x15, 0x06); // AUDC recomputes from the AUDF image
    EXPECT_EQ(c0.ToneDivider, 32);
    Write(0x15, 0x0F);
    Write(0x17, 0x00); // AUDF recomputes from the AUDC image
    EXPECT_EQ(c0.ToneDivider, 3);
    Write(0x19, 0xFF);
    EXPECT_EQ(AddressSpace[0x19], 0x0F);
    EXPECT_EQ(c0.ToneVolume, 120);
    EXPECT_EQ(c0.ToneCounter, 5);
    EXPECT_EQ(c0.ToneLevel, 77);

    Write(0x18, 0x04); // channel 1 is separate
    Write(0x16, 0x0D);
    Write(0x1A, 0x03);
    EXPECT_EQ(c1.ToneDivider, 15);
    EXPECT_EQ(c1.ToneVolume, 24);
    EXPECT_EQ(c0.ToneDivider, 3);
    EXPECT_EQ(c0.ToneVolume, 120);
}

TEST_F(TiaRegisters, WritesPastCxclrChangeNothing) {
    static uint8_t memoryBefore[MemoryBlockSize];
    std::memcpy(memoryBefore, MemoryBlock, sizeof memoryBefore);
    static uint8_t machineBefore[sizeof Machine];
    std::memcpy(machineBefore, &Machine, sizeof Machine);
    for (uint32_t address : {0x2Du, 0x2Eu, 0x2Fu, 0x6Du})
        BusWrite(address, 0xFF);
    EXPECT_EQ(std::memcmp(memoryBefore, MemoryBlock, sizeof memoryBefore), 0);
    EXPECT_EQ(std::memcmp(machineBefore, &Machine, sizeof Machine), 0);
}

} // namespace
