/*
 * Pins down the address decoding of the bus: which addresses and mirrors reach RAM, the TIA or the
 * cartridge, and what a read of each returns. RecordingScheme takes the cartridge's place and logs
 * the address and data it is given, while the other targets are checked through AddressSpace and
 * the Machine state. The log and the Machine are global, so SetUp resets both, and tests that
 * count calls over several steps empty the log between them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "bus/bus.h"
#include "bus/register_addresses.h"
#include "core/machine.h"

namespace {

struct SchemeCall {
    uint32_t a;
    uint8_t d;
};
// Kept in call order, so the tests can match an entry to the access that caused it.
std::vector<SchemeCall> SchemeCalls;

// Stands in for the cartridge: records what the bus hands over, answers 0xC5.
uint8_t RecordingScheme(uint32_t a, uint8_t d) {
    SchemeCalls.push_back({a, d});
    return 0xC5;
}

class Bus : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        SchemeCalls.clear();
        Machine.Cart.BankScheme = RecordingScheme;
    }
};

std::vector<uint8_t> Snapshot() { return {MemoryBlock, MemoryBlock + MemoryBlockSize}; }

TEST_F(Bus, RamAnswersOnEveryMirrorWithA7SetAndA9A12Clear) {
    struct Case { uint32_t address; uint32_t cell; };
    // A7 is set in each address, so the cell is simply its low byte: 0xE1A7 has A12 and A9 clear
    // and lands on 0xA7.
    for (auto [address, cell] : std::array<Case, 7>{{{0x0080, 0x80}, {0x0180, 0x80}, {0x01FF, 0xFF},
                                                     {0x04C3, 0xC3}, {0x0DFE, 0xFE}, {0x2080, 0x80},
                                                     {0xE1A7, 0xA7}}}) {
        SCOPED_TRACE(address);
        BusWrite(address, static_cast<uint8_t>(address));
        EXPECT_EQ(AddressSpace[cell], static_cast<uint8_t>(address));
        // A new value is planted behind the bus, so the read has to fetch the cell and cannot pass
        // by repeating the written byte.
        AddressSpace[cell] = 0x3C;
        EXPECT_EQ(BusRead(address), 0x3C);
    }
    BusWriteZeroPage(0xA1, 0x11);
    EXPECT_EQ(AddressSpace[0xA1], 0x11);
    EXPECT_EQ(BusReadZeroPage(0xA1), 0x11);
    EXPECT_TRUE(SchemeCalls.empty());
}

TEST_F(Bus, CartridgeAreaGoesToTheSchemeWith13BitAddress) {
    AddressSpace[0x1000] = 0x5E;
    AddressSpace[0x1123] = 0x6F;
    // 0xF000 & 0x1FFF is 0x1000. The answer is the scheme's 0xC5, not the 0x5E stored in the
    // window.
    EXPECT_EQ(BusRead(0xF000), 0xC5);
    EXPECT_EQ(BusRead(0x1000), 0xC5);
    BusWrite(0x3123, 0x07);
    // A read hands over the window byte as the data.
    ASSERT_EQ(SchemeCalls.size(), 3u);
    EXPECT_EQ(SchemeCalls[0].a, 0x1000u);
    EXPECT_EQ(SchemeCalls[0].d, 0x5E);
    EXPECT_EQ(SchemeCalls[1].a, 0x1000u);
    EXPECT_EQ(SchemeCalls[2].a, 0x1123u);
    EXPECT_EQ(SchemeCalls[2].d, 0x07);
}

TEST_F(Bus, WritesToTiaAddress3FReachTheSchemeAndTheGapIsIgnored) {
    // Each has A12 and A7 clear and low six bits of 0x3F; the scheme receives 0x3F itself rather
    // than the mirror address.
    for (uint32_t address : {0x003Fu, 0x007Fu, 0x013Fu, 0x023Fu, 0x0E7Fu}) {
        SchemeCalls.clear();
        BusWrite(address, 0x93);
        ASSERT_EQ(SchemeCalls.size(), 1u) << address;
        EXPECT_EQ(SchemeCalls[0].a, 0x3Fu);
        EXPECT_EQ(SchemeCalls[0].d, 0x93);
    }
    SchemeCalls.clear();
    BusWriteZeroPage(0x7F, 0x21);
    ASSERT_EQ(SchemeCalls.size(), 1u);
    EXPECT_EQ(SchemeCalls[0].a, 0x3Fu);

    SchemeCalls.clear();
    const auto before = Snapshot();
    // Reduced to six bits these are 0x2D, 0x3E, 0x2D, 0x2E and 0x2D, none of which may reach the
    // scheme or change memory.
    for (uint32_t address : {0x002Du, 0x003Eu, 0x006Du, 0x012Eu, 0x022Du})
        BusWrite(address, 0xFF);
    BusWriteZeroPage(0x2D, 0xFF);
    EXPECT_TRUE(SchemeCalls.empty());
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Bus, A9WithoutA7IsTiaNotRiot) {
    // The live input differs from the stored SWCHA byte, so an access wrongly decoded as RIOT
    // could show up as a refreshed 0x12.
    Machine.SwchaInput = 0x12;
    AddressSpace[SWCHA] = 0xFF;
    BusWrite(0x0000, 0x02);
    const auto direct = Snapshot();
    const RunStatus directStatus = Machine.Cpu.CurrentStatus;
    // The mirrored write must begin from the same state as the direct one, or the two snapshots
    // could not be compared.
    ClearMachineForTesting();
    Machine.Cart.BankScheme = RecordingScheme;
    Machine.SwchaInput = 0x12;
    AddressSpace[SWCHA] = 0xFF;
    BusWrite(0x0240, 0x02); // VSYNC through a mirror
    EXPECT_EQ(Snapshot(), direct);
    EXPECT_EQ(Machine.Cpu.CurrentStatus, directStatus);
    EXPECT_EQ(AddressSpace[SWCHA], 0xFF); // SWCHA was not refreshed
    EXPECT_EQ(AddressSpace[VSYNC], 0x02);
    EXPECT_EQ(Machine.Cpu.CurrentStatus, StatusFrameEnd);

    Machine.Tia.CollisionWord = 0x0003;
    EXPECT_EQ(BusRead(0x0240), 0xC0); // CXM0P
}

TEST_F(Bus, CollisionRegistersReadTheirTwoLatchesAndKeepACopy) {
    for (int bit = 0; bit < 16; ++bit) {
        Machine.Tia.CollisionWord = static_cast<uint16_t>(1u << bit);
        for (int n = 0; n < 8; ++n) {
            // Register n reports latch 2n in bit 6 and latch 2n + 1 in bit 7, so latch 5 reads as
            // 0x80 from register 2. Latch 12 would be bit 6 of register 6, which does not show it.
            uint8_t expected = 0;
            if (n == bit / 2 && bit != 12)
                expected = (bit & 1) ? 0x80 : 0x40;
            SCOPED_TRACE(testing::Message() << "bit " << bit << " register " << n);
            EXPECT_EQ(BusRead(static_cast<uint32_t>(n)), expected);
            EXPECT_EQ(AddressSpace[CXM0P + n], expected);
        }
        EXPECT_EQ(Machine.Tia.CollisionWord, 1u << bit); // reading clears nothing
    }
}

TEST_F(Bus, EveryCollisionLatchedReadsC0ExceptCxblpf) {
    Machine.Tia.CollisionWord = 0xFFFF;
    for (uint32_t n = 0; n < 8; ++n) {
        const uint8_t expected = n == 6 ? 0x80 : 0xC0;
        EXPECT_EQ(BusRead(CXM0P + n), expected) << n;
        EXPECT_EQ(BusReadZeroPage(n), expected) << n;
        EXPECT_EQ(BusRead(0x0C70 + n), expected) << n; // A8, A10, A11 take no part
    }
}

TEST_F(Bus, InputRegisters) {
    AddressSpace[INPT0] = 0x80;
    AddressSpace[INPT1] = 0x00;
    EXPECT_EQ(BusRead(0x0008), 0x80);
    // Reads decode the low four bits: 0x39 gives 9, the same register as 0x09.
    EXPECT_EQ(BusRead(0x0039), 0x00);

    // INPT4/INPT5 answer the live buttons and refresh their image.
    AddressSpace[INPT4] = 0x80;
    AddressSpace[INPT5] = 0x00;
    // Both live buttons are the opposite of their stored images, so answering from the stale image
    // fails.
    Machine.Inpt4Input = 0x00;
    Machine.Inpt5Input = 0x80;
    EXPECT_EQ(BusRead(0x000C), 0x00);
    EXPECT_EQ(AddressSpace[INPT4], 0x00);
    EXPECT_EQ(BusReadZeroPage(0x3D), 0x80);
    EXPECT_EQ(AddressSpace[INPT5], 0x80);

    // INPT2, INPT3 and the two unused addresses read a fixed value.
    for (uint32_t n : {0xAu, 0xBu, 0xEu, 0xFu}) {
        AddressSpace[0x30 + n] = 0xFF;
        EXPECT_EQ(BusRead(n), UndefinedTiaRead) << n;
        EXPECT_EQ(BusRead(0x30 + n), UndefinedTiaRead) << n;
    }
}

} // namespace
