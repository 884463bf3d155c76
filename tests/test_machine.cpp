/*
 * Checks what a reset does to the machine held in the globals AddressSpace and Machine, which both
 * tests share. The fixture clears them before each test; a test then plants values that the reset
 * must replace or keep, calls ResetMachine and reads the globals back.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "bus/register_addresses.h"
#include "core/execution.h"
#include "core/machine.h"

namespace {

class MachineReset : public ::testing::Test {
protected:
    void SetUp() override { ClearMachineForTesting(); }
};

TEST_F(MachineReset, StartsAtTheResetVectorMaskedTo13Bits) {
    for (auto [lo, hi, pc] : {std::tuple{0x00, 0xF0, 0x1000}, {0xFF, 0xFF, 0x1FFF}}) {
        // The vector's low byte comes first: 0x00 and 0xF0 make 0xF000, whose low 13 bits are
        // 0x1000, and 0xFFFF gives 0x1FFF.
        AddressSpace[ResetVector] = static_cast<uint8_t>(lo);
        AddressSpace[ResetVector + 1] = static_cast<uint8_t>(hi);
        ResetMachine(AddressSpace);
        EXPECT_EQ(Machine.Cpu.PC, pc);
    }
}

TEST_F(MachineReset, ClearsImagesAndSetsPortsButKeepsRegisters) {
    // A nonzero fill shows that the zeros read back come from the reset and not from SetUp.
    for (int i = 0; i < 0x100; ++i) AddressSpace[i] = 0x5A;
    AddressSpace[0x1500] = 0x77; // cartridge RAM inside the window survives
    Machine.Cpu.A = 1; Machine.Cpu.X = 2; Machine.Cpu.Y = 3; Machine.Cpu.S = 4;
    Machine.Cpu.P = 0xFF;
    Machine.Tia.CollisionWord = 0xFFFF;
    ResetMachine(AddressSpace);
    for (int i = 0; i < 0x100; ++i) ASSERT_EQ(AddressSpace[i], 0) << i;
    EXPECT_EQ(AddressSpace[SWCHA], 0xFF);
    EXPECT_EQ(AddressSpace[SWCHB], 0x3F);
    EXPECT_EQ(AddressSpace[TIMINT], 0x00);
    EXPECT_EQ(AddressSpace[0x1500], 0x77);
    EXPECT_EQ(Machine.Cpu.A, 1); EXPECT_EQ(Machine.Cpu.X, 2);
    EXPECT_EQ(Machine.Cpu.Y, 3); EXPECT_EQ(Machine.Cpu.S, 4);
    EXPECT_EQ(Machine.Cpu.P, 0xF7); // only D cleared
    EXPECT_EQ(Machine.Tia.CollisionWord, 0);
    EXPECT_EQ(Machine.SwchaInput, 0xFF);
    EXPECT_EQ(Machine.SwchbInput, 0x3F);
    EXPECT_EQ(Machine.Inpt4Input, 0x80);
    EXPECT_EQ(Machine.Inpt5Input, 0x80);
    EXPECT_EQ(Machine.Paddle0Position, 100);
    EXPECT_EQ(Machine.Riot.TimerCount, 0x2D);
}

} // namespace
