/*
 * Writes to the TIA registers and checks what the writes leave behind: decoded fields in Machine,
 * image bytes in AddressSpace, and the status handed to the CPU. Both are global, so the fixture
 * clears the machine before each test. Most writes call the handler from TiaWriteTable directly,
 * and the last test goes through BusWrite instead. Position resets also depend on the cycle
 * counters, which have to be set before the write.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "bus/bus.h"
#include "bus/register_addresses.h"
#include "core/machine.h"
#include "tia/video/registers.h"
#include "tia/video/renderer.h"

namespace {

class TiaRegisters : public ::testing::Test {
protected:
    void SetUp() override { ClearMachineForTesting(); }

    // The status is set to StatusGoOn first, so the value returned comes from this write and not
    // from an earlier one. The address indexes the handler table directly, without the bus's
    // address decoding.
    static RunStatus Write(uint16_t address, uint8_t value) {
        Machine.Cpu.CurrentStatus = StatusGoOn;
        TiaWriteTable[address](value);
        return Machine.Cpu.CurrentStatus;
    }
    // A write by an instruction of `cycles` cycles that ends at `endCycle` of the line.
    static void WriteEndingAt(int32_t endCycle, uint16_t address, uint32_t cycles = 3) {
        // A handler sees the line's cycle count from before the instruction and adds
        // InstructionCycles to it. For an end at 30 with 3 cycles, CyclesInLine is 27.
        Machine.CyclesInLine = endCycle - static_cast<int32_t>(cycles);
        Machine.Cpu.InstructionCycles = cycles;
        Write(address, 0);
    }
};

// The objects' position and motion fields, for tables of cases.
using ObjectField = int32_t& (*)(TiaState&);
// These return references, so one table of cases can both preset a field and read it back. Lambdas
// without captures convert to the plain function pointer type.
constexpr ObjectField PosP0 = [](TiaState& t) -> int32_t& { return t.Player[0].Position; };
constexpr ObjectField PosP1 = [](TiaState& t) -> int32_t& { return t.Player[1].Position; };
constexpr ObjectField PosM0 = [](TiaState& t) -> int32_t& { return t.Missile[0].Position; };
constexpr ObjectField PosM1 = [](TiaState& t) -> int32_t& { return t.Missile[1].Position; };
constexpr ObjectField PosBl = [](TiaState& t) -> int32_t& { return t.Ball.Position; };
constexpr ObjectField MotionP0 = [](TiaState& t) -> int32_t& { return t.Player[0].Motion; };
constexpr ObjectField MotionP1 = [](TiaState& t) -> int32_t& { return t.Player[1].Motion; };
constexpr ObjectField MotionM0 = [](TiaState& t) -> int32_t& { return t.Missile[0].Motion; };
constexpr ObjectField MotionM1 = [](TiaState& t) -> int32_t& { return t.Missile[1].Motion; };
constexpr ObjectField MotionBl = [](TiaState& t) -> int32_t& { return t.Ball.Motion; };

TEST_F(TiaRegisters, ResetsPlaceObjectsFromTheCycleTheWriteEnds) {
    TiaState& t = Machine.Tia;
    // A cycle is three pixels. The players' values follow 3 * cycle - 63 and those of missiles and
    // ball 3 * cycle - 64: RESP0 at 30 gives 90 - 63 = 27, RESM0 at 30 gives 26. The ball at cycle
    // 10 would come out negative and is held at 0. At cycle 76 the player gets 228 - 63 = 165,
    // which is past the 160 visible pixels and is stored unfolded.
    const std::tuple<uint16_t, ObjectField, int32_t, int32_t> cases[] = {
        {RESP0, PosP0, 21, 0},   {RESP0, PosP0, 30, 27},
        {RESP0, PosP0, 76, 165}, {RESP1, PosP1, 30, 27},
        {RESM0, PosM0, 30, 26},  {RESM1, PosM1, 40, 56},
        {RESBL, PosBl, 10, 0},   {RESBL, PosBl, 22, 2},
    };
    for (auto [address, field, cycle, expected] : cases) {
        // No case expects 99, so a reset that stores nothing is caught even where 0 is expected.
        field(t) = 99;
        WriteEndingAt(cycle, address);
        EXPECT_EQ(field(t), expected) << "register " << int(address) << " at cycle " << cycle;
        EXPECT_EQ(AddressSpace[address], 0x00); // strobes keep no image byte
    }
    // The page-crossing cycle counted in InstructionCycles moves the reset with it.
    WriteEndingAt(30, RESP0, 5);
    EXPECT_EQ(t.Player[0].Position, 27);

    WriteEndingAt(76, RESP0);
    ASSERT_EQ(t.Player[0].Position, 165);
    Write(HMOVE, 0); // HMOVE with no motion still folds an off-line position back
    EXPECT_EQ(t.Player[0].Position, 5);
}

TEST_F(TiaRegisters, MotionRegistersDecodeTheHighNibble) {
    TiaState& t = Machine.Tia;
    const std::pair<uint16_t, ObjectField> registers[] = {
        {HMP0, MotionP0}, {HMP1, MotionP1}, {HMM0, MotionM0},
        {HMM1, MotionM1}, {HMBL, MotionBl},
    };
    // The high nibble is a signed four-bit number, and Motion holds its negative, ready to be
    // added to a position: 0x70 is +7 and gives -7, 0x80 is -8 and gives 8. The low nibble has no
    // effect on the motion but stays in the image byte.
    const std::pair<uint8_t, int32_t> values[] = {{0x70, -7}, {0x80, 8}, {0xF0, 1}, {0x0F, 0}, {0x10, -1}};
    for (auto [address, field] : registers)
        for (auto [value, motion] : values) {
            Write(address, value);
            EXPECT_EQ(field(t), motion) << int(address) << " " << int(value);
            EXPECT_EQ(AddressSpace[address], value);
        }

    // The last value written above was 0x10, so each motion is -1 here and HMCLR has something to
    // clear.
    Write(HMCLR, 0);
    for (auto [address, field] : registers) {
        EXPECT_EQ(field(t), 0);
        EXPECT_EQ(AddressSpace[address], 0);
    }
}

TEST_F(TiaRegisters, HmoveMovesEveryObjectWithOneWrapCorrection) {
    TiaState& t = Machine.Tia;
    t.Player[0].Position = 2;   t.Player[0].Motion = -7; // wraps left
    t.Player[1].Position = 159; t.Player[1].Motion = 8;  // wraps right
    t.Missile[0].Position = 100; t.Missile[0].Motion = 3;
    t.Missile[1].Position = 0;   t.Missile[1].Motion = -1;
    t.Ball.Position = 165; t.Ball.Motion = 8;  // off-line position: one correction only
    Write(HMOVE, 0);
    // The sums are 2 - 7 = -5, plus 160 is 155; 159 + 8 = 167, less 160 is 7; 0 - 1 becomes 159;
    // and 165 + 8 = 173 becomes 13.
    EXPECT_EQ(t.Player[0].Position, 155);
    EXPECT_EQ(t.Player[1].Position, 7);
    EXPECT_EQ(t.Missile[0].Position, 103);
    EXPECT_EQ(t.Missile[1].Position, 159);
    EXPECT_EQ(t.Ball.Position, 13);
}

TEST_F(TiaRegisters, ResmpPlacesTheMissileOnItsPlayerOnlyWhenBitOneIsClear) {
    TiaState& t = Machine.Tia;
    t.Player[0].Position = 158;
    t.Missile[0].Position = 40;
    Write(RESMP0, 0x02);
    EXPECT_EQ(t.Missile[0].Position, 40);
    EXPECT_EQ(AddressSpace[RESMP0], 0x02);
    Write(RESMP0, 0x00);
    // The missile lands four pixels right of its player, 158 + 4, and may lie past pixel 159 until
    // a later HMOVE folds it.
    EXPECT_EQ(t.Missile[0].Position, 162); // no wrap
    t.Player[0].Position = 10;
    Write(RESMP0, 0x00);
    EXPECT_EQ(t.Missile[0].Position, 14);
    t.Player[1].Position = 60;
    // 0xFD has every bit set except bit 1, so the other bits must not hold the missile back.
    Write(RESMP1, 0xFD);
    EXPECT_EQ(t.Missile[1].Position, 64);
}

// Group g of the 40 playfield groups of a line, as the hardware orders the bits.
bool HardwarePlayfieldBit(int g, uint8_t pf0, uint8_t pf1, uint8_t pf2, bool reflect) {
    // The right half is brought back to a left-half group: mirrored, 20 maps to 19 and 39 to 0;
    // repeated, 20 maps to 0 and 39 to 19.
    if (g >= 20) g = reflect ? 39 - g : g - 20;
    // PF0 is shown from bit 4 up to bit 7, PF1 from bit 7 down, and PF2 from bit 0 up.
    if (g < 4) return pf0 & (0x10 << g);
    if (g < 12) return pf1 & (0x80 >> (g - 4));
    return pf2 & (1 << (g - 12));
}

TEST_F(TiaRegisters, PlayfieldNibblesAreInDisplayOrder) {
    Write(PF0, 0x10);
    // Entries 0 to 4 are the left half, 5 to 9 the repeated right half and 10 to 14 the mirrored
    // one, with bit 0 leftmost in each. PF0's bit 4 is group 0, so it sets bit 0 of entries 0 and
    // 5. Mirrored it is group 39, which is bit 3 of entry 14, hence 8.
    EXPECT_EQ(Machine.Tia.Playfield.Nibbles[0], 1);
    EXPECT_EQ(Machine.Tia.Playfield.Nibbles[5], 1);
    EXPECT_EQ(Machine.Tia.Playfield.Nibbles[14], 8);
    EXPECT_EQ(AddressSpace[PF0], 0x10);
    Write(PF1, 0x80);
    EXPECT_EQ(Machine.Tia.Playfield.Nibbles[1], 1);
    EXPECT_EQ(Machine.Tia.Playfield.Nibbles[6], 1);
    EXPECT_EQ(Machine.Tia.Playfield.Nibbles[13], 8);
    Write(PF0, 0x1F);
    EXPECT_EQ(AddressSpace[PF0], 0x10); // PF0 keeps its upper nibble only

    for (auto [pf0, pf1, pf2] : {std::tuple{0xA0, 0x5C, 0x3A}, {0x60, 0x81, 0xC4}, {0xF0, 0xFF, 0x01}}) {
        Write(PF0, static_cast<uint8_t>(pf0));
        Write(PF1, static_cast<uint8_t>(pf1));
        Write(PF2, static_cast<uint8_t>(pf2));
        for (bool reflect : {false, true}) {
            Write(CTRLPF, reflect ? 0x01 : 0x00);
            for (int g = 0; g < 40; ++g) {
                // For the right half g / 4 already runs from 5 to 9, so a RightBase of 0 selects
                // the repeated entries and 5 the mirrored ones.
                const int entry = g < 20 ? g / 4 : Machine.Tia.Playfield.RightBase + g / 4;
                const bool shown = Machine.Tia.Playfield.Nibbles[entry] & (1 << (g % 4));
                EXPECT_EQ(shown, HardwarePlayfieldBit(g, pf0, pf1, pf2, reflect))
                    << "group " << g << " reflect " << reflect;
            }
        }
    }
}

TEST_F(TiaRegisters, NusizAndCtrlpfPrecomputeSizesCopiesAndPriority) {
    const TiaState& t = Machine.Tia;
    // The low three bits choose copies, spacing and pixel width; bits 4 and 5 give the missile's
    // width as a power of two. In 0x36 these are 6, three copies 32 apart, and 3, a width of 8.
    Write(NUSIZ0, 0x36);
    EXPECT_EQ(t.Player[0].Copies, 3);
    EXPECT_EQ(t.Player[0].CopySpacing, 32);
    EXPECT_EQ(t.Player[0].PixelWidth, 1);
    EXPECT_EQ(t.Missile[0].Width, 8);
    Write(NUSIZ1, 0x17);
    EXPECT_EQ(t.Player[1].Copies, 1);
    EXPECT_EQ(t.Player[1].CopySpacing, 0);
    EXPECT_EQ(t.Player[1].PixelWidth, 4);
    EXPECT_EQ(t.Missile[1].Width, 2);
    Write(NUSIZ1, 0x24);
    EXPECT_EQ(t.Player[1].Copies, 2);
    EXPECT_EQ(t.Player[1].CopySpacing, 64);
    EXPECT_EQ(t.Missile[1].Width, 4);

    // 0x37 sets bit 0 for the mirrored half, bit 1 for score mode, bit 2 for playfield priority,
    // and 3 in bits 4 and 5 for a ball of 8 pixels.
    Write(CTRLPF, 0x37);
    EXPECT_EQ(t.Playfield.RightBase, 5);
    EXPECT_EQ(t.Playfield.ScoreMode, 1);
    EXPECT_EQ(t.ActivePriority, PriorityPlayfieldFirst);
    EXPECT_EQ(t.Ball.Width, 8);
    Write(CTRLPF, 0x10);
    EXPECT_EQ(t.Playfield.RightBase, 0);
    EXPECT_EQ(t.Playfield.ScoreMode, 0);
    EXPECT_EQ(t.ActivePriority, PriorityNormal);
    EXPECT_EQ(t.Ball.Width, 2);
}

TEST_F(TiaRegisters, ColourRegistersKeepAllEightBits) {
    Write(COLUP0, 0x1F);
    Write(COLUP1, 0x2E);
    Write(COLUPF, 0x3D);
    Write(COLUBK, 0x4C);
    EXPECT_EQ(Machine.Tia.Player[0].Colour, 0x1F);
    EXPECT_EQ(Machine.Tia.Player[1].Colour, 0x2E);
    EXPECT_EQ(Machine.Tia.Playfield.Colour, 0x3D);
    EXPECT_EQ(Machine.Tia.Playfield.Background, 0x4C);
    EXPECT_EQ(AddressSpace[COLUBK], 0x4C);
}

TEST_F(TiaRegisters, SyncAndBlankRaiseTheirStatuses) {
    EXPECT_EQ(Write(VSYNC, 0x02), StatusFrameEnd);
    EXPECT_EQ(Write(VSYNC, 0x02), StatusFrameEnd); // a repeated write raises it again
    EXPECT_EQ(Write(VSYNC, 0x00), StatusGoOn);
    EXPECT_EQ(AddressSpace[VSYNC], 0x00);

    for (unsigned i = INPT0; i <= INPT3; ++i) AddressSpace[i] = 0x80;
    // 0x42 has bit 1 set and bit 7 clear, so blanking starts and the paddle inputs stay. 0x80 is
    // the reverse: blanking ends and INPT0 to INPT3 are pulled to zero.
    EXPECT_EQ(Write(VBLANK, 0x42), StatusVblankOn);
    EXPECT_EQ(Machine.Tia.VblankOn, 1);
    for (unsigned i = INPT0; i <= INPT3; ++i) EXPECT_EQ(AddressSpace[i], 0x80);
    EXPECT_EQ(Write(VBLANK, 0x80), StatusVblankOff);
    EXPECT_EQ(Machine.Tia.VblankOn, 0);
    for (unsigned i = INPT0; i <= INPT3; ++i) EXPECT_EQ(AddressSpace[i], 0x00);
    EXPECT_EQ(AddressSpace[VBLANK], 0x80);

    EXPECT_EQ(Write(WSYNC, 0x00), StatusWsync);
}

TEST_F(TiaRegisters, RsyncChangesNothing) {
    Machine.CyclesInLine = 40;
    Machine.Cpu.InstructionCycles = 3;
    AddressSpace[RSYNC] = 0x55;
    EXPECT_EQ(Write(RSYNC, 0xAA), StatusGoOn);
    EXPECT_EQ(Machine.CyclesInLine, 40);
    EXPECT_EQ(AddressSpace[RSYNC], 0x55);
}

TEST_F(TiaRegisters, GraphicsWritesKeepTheDelayedCopies) {
    const TiaState& t = Machine.Tia;
    Write(ENABL, 0x02); // ENABL alone does not reach Ball.OldEnable
    EXPECT_EQ(t.Ball.OldEnable, 0);
    Write(GRP0, 0x11);
    Write(GRP1, 0x22); // Player[0].OldGraphics := GRP0, Ball.OldEnable := ENABL
    EXPECT_EQ(t.Player[0].OldGraphics, 0x11);
    EXPECT_EQ(t.Ball.OldEnable, 0x02);
    // Still zero, because GRP1 held nothing when the first GRP0 write copied it. Each of the two
    // registers refreshes the other player's old graphics, not its own.
    EXPECT_EQ(t.Player[1].OldGraphics, 0x00);
    Write(GRP0, 0x33); // OldGrp1 := GRP1
    EXPECT_EQ(t.Player[1].OldGraphics, 0x22);
    EXPECT_EQ(t.Player[0].OldGraphics, 0x11);
    EXPECT_EQ(AddressSpace[GRP0], 0x33);
    EXPECT_EQ(AddressSpace[GRP1], 0x22);
}

TEST_F(TiaRegisters, CxclrClearsLatchesAndTheirReadCopies) {
    Machine.Tia.CollisionWord = 0xFFFF;
    // Collisions are held twice, as bits in CollisionWord and as the bytes a program reads, and
    // CXCLR has to clear both.
    for (unsigned i = CXM0P; i <= CXPPMM; ++i) AddressSpace[i] = 0xC0;
    Write(CXCLR, 0);
    EXPECT_EQ(Machine.Tia.CollisionWord, 0);
    for (unsigned i = CXM0P; i <= CXPPMM; ++i) EXPECT_EQ(AddressSpace[i], 0);
}

TEST_F(TiaRegisters, AudioWritesSetDividerAndVolumeOnly) {
    ToneChannel& c0 = Machine.Audio.Channel[0];
    ToneChannel& c1 = Machine.Audio.Channel[1];
    c0.ToneCounter = 5;
    c0.ToneLevel = 77;
    Write(AUDC0, 0xFC); // kept as 0x0C: tripled divider
    Write(AUDF0, 0xFF); // kept as 0x1F
    EXPECT_EQ(AddressSpace[AUDC0], 0x0C);
    EXPECT_EQ(AddressSpace[AUDF0], 0x1F);
    // The divider is AUDF + 1, tripled for the AUDC values 0x0C, 0x0D and 0x0F used here: (31 + 1)
    // * 3 = 96. Volume is AUDV times 8, so 15 gives 120.
    EXPECT_EQ(c0.ToneDivider, 96);
    Write(AUDC0, 0x06); // AUDC recomputes from the AUDF image
    EXPECT_EQ(c0.ToneDivider, 32);
    Write(AUDC0, 0x0F);
    Write(AUDF0, 0x00); // AUDF recomputes from the AUDC image
    EXPECT_EQ(c0.ToneDivider, 3);
    Write(AUDV0, 0xFF);
    EXPECT_EQ(AddressSpace[AUDV0], 0x0F);
    EXPECT_EQ(c0.ToneVolume, 120);
    // A register write leaves the running counter and level alone, so the tone goes on from where
    // it was.
    EXPECT_EQ(c0.ToneCounter, 5);
    EXPECT_EQ(c0.ToneLevel, 77);

    Write(AUDF1, 0x04); // channel 1 is separate
    Write(AUDC1, 0x0D);
    Write(AUDV1, 0x03);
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
    // 0x6D is 0x2D with bit 6 set, so the bus's decoding of a mirrored address is covered too.
    for (uint32_t address : {0x2Du, 0x2Eu, 0x2Fu, 0x6Du})
        BusWrite(address, 0xFF);
    EXPECT_EQ(std::memcmp(memoryBefore, MemoryBlock, sizeof memoryBefore), 0);
    EXPECT_EQ(std::memcmp(machineBefore, &Machine, sizeof Machine), 0);
}

} // namespace
