// Bus, scheme and timer behaviour that depends on the instruction doing the access.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "bus/bank_schemes.h"
#include "bus/bus.h"
#include "bus/register_addresses.h"
#include "bus/riot.h"
#include "core/execution.h"
#include "core/machine.h"
#include "test_cartridge_support.h"

namespace {

struct SchemeCall {
    uint32_t a;
    uint8_t d;
};
std::vector<SchemeCall> SchemeCalls;
BankHandler RecordedScheme = BankNone;

uint8_t RecordingScheme(uint32_t a, uint8_t d) {
    SchemeCalls.push_back({a, d});
    return RecordedScheme(a, d);
}

class BusInstructions : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        SchemeCalls.clear();
        for (std::size_t k = 0; k < RomImageSize; ++k)
            RomImage[k] = static_cast<uint8_t>(cartridge_test::PatternByte(k) + 0x40);
    }
    static void Code(uint32_t at, std::initializer_list<uint8_t> bytes) {
        std::memcpy(AddressSpace + at, bytes.begin(), bytes.size());
        Machine.Cpu.PC = static_cast<uint16_t>(at);
    }
    // One instruction as the renderer runs it: execute, then advance the timer by its cycles.
    static void Step() {
        ExecuteInstruction(AddressSpace);
        AdvanceTimer(Machine.Cpu.InstructionCycles);
    }
    static bool LowerHalfIs2KBank(uint32_t bank) {
        return std::memcmp(AddressSpace + 0x1000, RomImage + bank * 0x800, 0x800) == 0;
    }
};

TEST_F(BusInstructions, Bank3FSwitchesOnStaZeroPageOnly) {
    Machine.Cart.BankScheme = Bank3F;
    std::memcpy(AddressSpace + 0x1000, RomImage, 0x800);
    Machine.TraceIndex = 0x1FE; // the slot in use wraps past 0xFF during the run
    Machine.Cpu.X = 0x02;
    Machine.Cpu.Y = 0x03;
    // The code lives in the upper half, which never switches.
    Code(0x1800, {
        0xA9, 0x05,       // LDA #$05
        0x85, 0x3F,       // STA $3F     -> 2 KB bank 1
        0x86, 0x3F,       // STX $3F     (nothing)
        0x84, 0x3F,       // STY $3F     (nothing)
        0x8D, 0x3F, 0x00, // STA $003F   (nothing)
        0x9D, 0x3D, 0x00, // STA $003D,X (nothing)
        0x95, 0x3D,       // STA $3D,X   (nothing)
        0x48,             // PHA         (stack at S = 0x3F: nothing)
        0x86, 0x7F,       // STX $7F     (a mirror of 0x3F; nothing)
        0xA9, 0xFE,       // LDA #$FE
        0x85, 0x7F,       // STA $7F     -> 2 KB bank 2
    });
    Machine.Cpu.S = 0x3F;
    Step();
    Step();
    EXPECT_TRUE(LowerHalfIs2KBank(1));
    for (int i = 0; i < 7; ++i) {
        Step();
        EXPECT_TRUE(LowerHalfIs2KBank(1)) << "instruction " << i;
    }
    Step();
    Step();
    EXPECT_TRUE(LowerHalfIs2KBank(2));
    EXPECT_EQ(Machine.Cpu.PC, 0x1817); // all 11 instructions ran
}

TEST_F(BusInstructions, ReadModifyWriteOnAHotSpotSwitchesTwice) {
    struct Case { uint8_t opcode; uint32_t hot; uint32_t from; uint32_t to; };
    for (auto [opcode, hot, from, to] : {Case{0xEE, 0x1FF9, 0, 1}, Case{0xCE, 0x1FF8, 1, 0}}) {
        SCOPED_TRACE(opcode);
        SchemeCalls.clear();
        RecordedScheme = BankF8;
        Machine.Cart.BankScheme = RecordingScheme;
        std::memcpy(AddressSpace + 0x1000, RomImage + from * 0x1000, 0x1000);
        const uint8_t old = AddressSpace[hot];
        Code(0x1400, {opcode, static_cast<uint8_t>(hot), static_cast<uint8_t>(hot >> 8)});
        Step();
        ASSERT_EQ(SchemeCalls.size(), 2u);
        EXPECT_EQ(SchemeCalls[0].a, hot);
        EXPECT_EQ(SchemeCalls[1].a, hot);
        // The written value is the modified pre-switch byte.
        EXPECT_EQ(SchemeCalls[1].d, static_cast<uint8_t>(opcode == 0xEE ? old + 1 : old - 1));
        EXPECT_EQ(std::memcmp(AddressSpace + 0x1000, RomImage + to * 0x1000, 0x1000), 0);
    }
}

TEST_F(BusInstructions, IncOnACartridgeRamWritePortIncrementsTheCell) {
    Machine.Cart.BankScheme = BankF8SC;
    std::memcpy(AddressSpace + 0x1000, RomImage, 0x1000);
    AddressSpace[0x1010] = 0x41;
    Code(0x1400, {0xEE, 0x10, 0x10,   // INC $1010
                  0xAD, 0x90, 0x10}); // LDA $1090
    Step();
    Step();
    EXPECT_EQ(AddressSpace[0x1010], 0x42);
    EXPECT_EQ(Machine.Cpu.A, 0x42);
}

TEST_F(BusInstructions, DcpOnTim64tReadsIntimAndRestartsTheTimer) {
    Machine.Riot.TimerTick = Tick1;
    Machine.Riot.TimerExpired = 1;
    Machine.Riot.TimerCount = 0x20;
    AddressSpace[TIMINT] = 0x80;
    Machine.Cpu.X = 0x10;
    Machine.Cpu.A = 0x1F;
    Code(0x1000, {0xDF, 0x86, 0x02}); // DCP $0286,X -> INTIM read, TIM64T write at 0x296
    Step();
    EXPECT_EQ(Machine.Cpu.InstructionCycles, 7u);
    EXPECT_EQ(Machine.Riot.TimerCount, 0x1F);
    EXPECT_EQ(AddressSpace[TIM64T], 0x1F);
    EXPECT_EQ(Machine.Riot.TimerTick, Tick64);
    EXPECT_EQ(Machine.Riot.TimerPrescale, 63);
    EXPECT_EQ(Machine.Riot.TimerExpired, 0);
    EXPECT_EQ(AddressSpace[TIMINT], 0x00);
    EXPECT_EQ(Machine.Cpu.P & (FlagZ | FlagC), FlagZ | FlagC); // A equals the decremented count
    AdvanceTimer(63);
    EXPECT_EQ(BusRead(0x284), 0x1F);
    AdvanceTimer(1);
    EXPECT_EQ(BusRead(0x284), 0x1E);
}

} // namespace
