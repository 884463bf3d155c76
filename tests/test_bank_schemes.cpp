/*
 * Checks how the cartridge bank schemes react to bus traffic: which addresses switch banks, what
 * the 4 KB window at 0x1000 shows afterwards and which memory must stay as it was. SetUp resets
 * the global Machine and refills RomImage, Start installs a scheme and copies a starting bank into
 * the window, and the tests then drive BusRead and BusWrite and compare AddressSpace with RomImage
 * or with an earlier snapshot. The schemes fall into groups tested by shared tables: plain ones,
 * ones with cartridge RAM, and the sliced E0 and 3F. Start has to come before the first access,
 * because it supplies both the handler and the window contents.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "bus/bank_schemes.h"
#include "bus/bus.h"
#include "core/machine.h"
#include "test_cartridge_support.h"

namespace {

using cartridge_test::PatternByte;

// Fills the RomImage with the slice pattern, so every bank differs from every other at every
// offset, and shows 4 KB bank `bank` in the window.
class BankSchemes : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        for (std::size_t k = 0; k < RomImageSize; ++k)
            RomImage[k] = static_cast<uint8_t>(PatternByte(k) + 0x40);
    }
    // Copies the bank straight into the window instead of using a hot spot, so the starting state
    // does not depend on the switching under test. The bank number counts 4 KB units for any
    // scheme; for E0, bank 1 therefore means slices 4 to 7.
    static void Start(BankHandler scheme, uint32_t bank) {
        Machine.Cart.BankScheme = scheme;
        std::memcpy(AddressSpace + 0x1000, RomImage + bank * 0x1000, 0x1000);
    }
    // Window bytes [from, to) equal the RomImage bytes from romOffset on.
    static bool Shows(uint32_t from, uint32_t to, uint32_t romOffset) {
        // The end address is exclusive: 0x1000 to 0x2000 compares 0x1000 bytes.
        return std::memcmp(AddressSpace + from, RomImage + romOffset, to - from) == 0;
    }
    // Returns a copy, so a snapshot taken before an access can still be compared after the window
    // has changed.
    static std::vector<uint8_t> Window() { return {AddressSpace + 0x1000, AddressSpace + 0x2000}; }
    // Covers the memory block beyond the window too, so stray writes elsewhere are caught. Tests
    // index the copy by bus address, which needs AddressSpace to begin where MemoryBlock does.
    static std::vector<uint8_t> Block() { return {MemoryBlock, MemoryBlock + MemoryBlockSize}; }
};

// Hot spots are consecutive, one per bank: bank b answers at firstHotSpot + b, so F6 with four
// banks uses 0x1FF6 to 0x1FF9.
struct PlainCase {
    const char* name;
    BankHandler scheme;
    uint32_t firstHotSpot;
    uint32_t banks;
};
constexpr std::array<PlainCase, 2> PlainSchemes{{{"F8", BankF8, 0x1FF8, 2}, {"F6", BankF6, 0x1FF6, 4}}};

TEST_F(BankSchemes, PlainHotSpotsYieldTheOldByteThenSwitch) {
    for (const auto& c : PlainSchemes) {
        for (uint32_t bank = 0; bank < c.banks; ++bank) {
            SCOPED_TRACE(testing::Message() << c.name << " bank " << bank);
            const uint32_t hot = c.firstHotSpot + bank;
            // Starts from a different bank than the target, wrapping at the end, so the switch is
            // visible: for F6 and bank 3 this is (3 + 1) % 4 = 0.
            const uint32_t from = (bank + 1) % c.banks;
            Start(c.scheme, from);
            // The data comes from the bank shown before the switch. For F8 at 0x1FF8 coming from
            // bank 1, that is RomImage[0x1FF8].
            EXPECT_EQ(BusRead(hot), RomImage[from * 0x1000 + (hot & 0xFFF)]);
            EXPECT_TRUE(Shows(0x1000, 0x2000, bank * 0x1000));
            EXPECT_EQ(BusRead(hot), RomImage[bank * 0x1000 + (hot & 0xFFF)]); // again: same bank
            EXPECT_TRUE(Shows(0x1000, 0x2000, bank * 0x1000));

            // The reads above left the target bank in the window; without starting over, a write
            // that switches nothing would pass.
            Start(c.scheme, from);
            BusWrite(hot, static_cast<uint8_t>(0xA7 + bank)); // any value
            EXPECT_TRUE(Shows(0x1000, 0x2000, bank * 0x1000));
        }
    }
}

TEST_F(BankSchemes, PlainNeighboursOfTheHotSpotsSwitchNothing) {
    for (const auto& c : PlainSchemes) {
        SCOPED_TRACE(c.name);
        Start(c.scheme, 1);
        const auto before = Block();
        // The first two addresses lie just outside the hot spot range, 0x1FF7 and 0x1FFA for F8.
        // 0x0FF8 has the low 12 bits of a hot spot but A12 clear, so it is no cartridge address.
        for (uint32_t a : {c.firstHotSpot - 1, c.firstHotSpot + c.banks, 0x1000u, 0x1FFCu, 0x0FF8u}) {
            BusRead(a);
            BusWrite(a, 0x00);
        }
        BusWrite(0x3F, 0x00);
        EXPECT_EQ(Block(), before);
    }
}

// The three addresses differ only above bit 12: each one & 0x1FFF is 0x1FF9, the F8 hot spot for
// bank 1.
TEST_F(BankSchemes, HotSpotsAreDecodedOn13Bits) {
    for (uint32_t a : {0xFFF9u, 0x3FF9u, 0x5FF9u}) {
        Start(BankF8, 0);
        EXPECT_EQ(BusRead(a), RomImage[0xFF9]) << a;
        EXPECT_TRUE(Shows(0x1000, 0x2000, 0x1000)) << a;
        BusWrite(a - 1, 0x00); // a mirror of 0x1FF8: back to bank 0
        EXPECT_TRUE(Shows(0x1000, 0x2000, 0x0000)) << a;
    }
}

// The write port takes the first ramSize bytes of the window and the read port the next ramSize,
// with ROM above them. With 0x80 bytes that is 0x1000-0x107F and 0x1080-0x10FF; FA's 0x100 bytes
// put ROM from 0x1200 on.
struct RamCase {
    const char* name;
    BankHandler scheme;
    uint32_t ramSize;
    uint32_t firstHotSpot;
    uint32_t banks;
};
constexpr std::array<RamCase, 3> RamSchemes{{{"F8SC", BankF8SC, 0x80, 0x1FF8, 2},
                                             {"F6SC", BankF6SC, 0x80, 0x1FF6, 4},
                                             {"FA", BankFA, 0x100, 0x1FF8, 3}}};

TEST_F(BankSchemes, RamWritePortAndReadPortAddressTheSameCell) {
    for (const auto& c : RamSchemes) {
        SCOPED_TRACE(c.name);
        Start(c.scheme, 0);
        // The first, an inner and the last cell. The byte wraps for FA's last one: 0x42 + 0xFF is
        // stored as 0x41. Cell 5 gets 0x47, which the check further down expects.
        for (uint32_t i : {0u, 5u, c.ramSize - 1}) {
            BusWrite(0x1000 + i, static_cast<uint8_t>(0x42 + i));
            EXPECT_EQ(AddressSpace[0x1000 + i], static_cast<uint8_t>(0x42 + i));
            EXPECT_EQ(BusRead(0x1000 + c.ramSize + i), static_cast<uint8_t>(0x42 + i)) << i;
        }
        // Reading the read port stores nothing; reading the write port keeps the cell.
        const auto before = Window();
        for (uint32_t i = 0; i < c.ramSize; ++i)
            BusRead(0x1000 + c.ramSize + i);
        EXPECT_EQ(BusRead(0x1005), 0x47);
        EXPECT_EQ(Window(), before);
    }
}

TEST_F(BankSchemes, RamAndReadPortSurviveEverySwitch) {
    for (const auto& c : RamSchemes) {
        // Beginning in the last bank makes the first switch, to bank 0, a real change; after that
        // each step moves on by one bank.
        Start(c.scheme, c.banks - 1);
        for (uint32_t i = 0; i < c.ramSize; ++i)
            BusWrite(0x1000 + i, static_cast<uint8_t>(i * 3));
        // Holds both ports, 2 * ramSize bytes, because a switch that copied the whole 4 KB bank
        // would overwrite them with ROM.
        const std::vector<uint8_t> low(AddressSpace + 0x1000, AddressSpace + 0x1000 + 2 * c.ramSize);
        for (uint32_t bank = 0; bank < c.banks; ++bank) {
            SCOPED_TRACE(testing::Message() << c.name << " bank " << bank);
            const uint32_t hot = c.firstHotSpot + bank;
            const uint8_t old = AddressSpace[hot];
            // Odd banks are entered by a read and even ones by a write, so both kinds of access
            // must preserve the RAM.
            if (bank % 2)
                EXPECT_EQ(BusRead(hot), old);
            else
                BusWrite(hot, 0x00);
            EXPECT_TRUE(Shows(0x1000 + 2 * c.ramSize, 0x2000, bank * 0x1000 + 2 * c.ramSize));
            EXPECT_EQ(std::vector<uint8_t>(AddressSpace + 0x1000, AddressSpace + 0x1000 + 2 * c.ramSize), low);
            // Cell 7 was filled with 7 * 3 = 21.
            EXPECT_EQ(BusRead(0x1000 + c.ramSize + 7), 21);
        }
        // A reset keeps the banks and the RAM.
        const auto window = Window();
        ResetMachine(AddressSpace);
        EXPECT_EQ(Window(), window) << c.name;
    }
}

TEST_F(BankSchemes, RamNeighboursOfTheHotSpotsSwitchNothing) {
    for (const auto& c : RamSchemes) {
        SCOPED_TRACE(c.name);
        Start(c.scheme, 1);
        const auto before = Block();
        // 0x1000 + 2 * ramSize is the first ROM byte above the read port.
        for (uint32_t a : {c.firstHotSpot - 1, c.firstHotSpot + c.banks, 0x1FFFu, 0x1000u + 2 * c.ramSize})
            BusRead(a);
        BusWrite(c.firstHotSpot + c.banks, 0x00);
        EXPECT_EQ(Block(), before);
    }
}

// The bus hands every write to TIA 0x3F to the scheme; only Bank3F may act on it, and only for
// an STA zero page, so nothing else anywhere in the memory block changes.
TEST_F(BankSchemes, TiaAddress3FWritesChangeNothingOutside3F) {
    for (const BankHandler scheme : SchemeHandlers) {
        Start(scheme, 1);
        // Slot 0 belongs to the running instruction while TraceIndex is 0. With this opcode Bank3F
        // has to ignore the writes as well, so one expectation fits the whole list.
        Machine.TraceBytes[0] = 0x8D; // STA absolute
        const auto before = Block();
        BusWrite(0x003F, 0x5A);
        BusWrite(0x007F, 0x5A);
        BusWrite(0x013F, 0x5A);
        BusWriteZeroPage(0x3F, 0x5A);
        // The written byte is not kept at 0x3F either.
        EXPECT_EQ(AddressSpace[0x3F], 0x00);
        EXPECT_EQ(Block(), before);
    }
}

TEST_F(BankSchemes, BankNoneNeverChangesTheWindow) {
    Start(BankNone, 0);
    const auto before = Block();
    for (uint32_t a = 0x1000; a < 0x2000; ++a) {
        ASSERT_EQ(BusRead(a), before[a]);
        BusWrite(a, static_cast<uint8_t>(~a));
    }
    EXPECT_EQ(Block(), before);
}

TEST_F(BankSchemes, E0HotSpotsLoadOneSliceIntoOneSegment) {
    for (uint32_t hot = 0x1FE0; hot <= 0x1FF7; ++hot) {
        SCOPED_TRACE(hot);
        Start(BankE0, 1); // slices 4-7
        // The hot spots form three groups of eight, one per switchable 1 KB segment, and the low
        // three bits pick the slice. For 0x1FF5, 0x15 / 8 = 2 and 0x1FF5 & 7 = 5, so RomImage from
        // 0x1400 appears at 0x1800.
        const uint32_t segment = (hot - 0x1FE0) / 8;
        const uint32_t slice = hot & 7;
        const auto before = Window();
        // The hot spots lie in segment 3, which does not switch, so this byte is the same before
        // and after.
        const uint8_t old = AddressSpace[hot];
        if (hot % 2)
            EXPECT_EQ(BusRead(hot), old);
        else
            BusWrite(hot, 0xFF);
        const auto after = Window();
        for (uint32_t s = 0; s < 4; ++s) {
            if (s == segment)
                EXPECT_TRUE(Shows(0x1000 + s * 0x400, 0x1400 + s * 0x400, slice * 0x400));
            else
                EXPECT_TRUE(std::equal(before.begin() + s * 0x400, before.begin() + (s + 1) * 0x400,
                                       after.begin() + s * 0x400));
        }
    }
}

TEST_F(BankSchemes, E0FixedSegmentAndAddressesOutsideTheHotSpots) {
    Start(BankE0, 1);
    const auto before = Block();
    // 0x1FDF and 0x1FF8 sit directly on either side of the hot spots, and 0x1C00 begins the fixed
    // segment.
    for (uint32_t a : {0x1FDFu, 0x1FF8u, 0x1FF9u, 0x1FFCu, 0x1FFFu, 0x1000u, 0x1C00u}) {
        BusRead(a);
        BusWrite(a, 0x00);
    }
    EXPECT_EQ(Block(), before);
    BusRead(0x1FEA); // slice 2 into segment 1
    EXPECT_TRUE(Shows(0x1400, 0x1800, 0x800));
    for (uint32_t hot = 0x1FE0; hot <= 0x1FF7; ++hot)
        BusRead(hot);
    EXPECT_TRUE(Shows(0x1C00, 0x2000, 0x1C00)); // segment 3 keeps slice 7
}

TEST_F(BankSchemes, Bank3FSwitchesOnlyOnStaZeroPage) {
    struct Case { uint8_t opcode; uint8_t value; int bank; };
    // bank -1: nothing switches. STA zp picks 2 KB bank (value & 3).
    for (auto [opcode, value, bank] : std::array<Case, 9>{{{0x85, 0x05, 1}, {0x85, 0xFE, 2}, {0x85, 0x03, 3},
                                                           {0x86, 0x01, -1}, {0x84, 0x01, -1}, {0x8D, 0x01, -1},
                                                           {0x95, 0x01, -1}, {0xE6, 0x01, -1}, {0x48, 0x01, -1}}}) {
        SCOPED_TRACE(testing::Message() << "opcode " << int{opcode} << " value " << int{value});
        Start(Bank3F, 0);
        // Start showed RomImage's first 4 KB; the upper half has to hold the last 2 KB of the 8 KB
        // image instead.
        std::memcpy(AddressSpace + 0x1800, RomImage + 0x1800, 0x800);
        // The running instruction's slot is TraceIndex & 0xFF; its neighbours hold STA zp.
        Machine.TraceIndex = 0x305;
        Machine.TraceBytes[4] = Machine.TraceBytes[6] = 0x85;
        // The opcode sits in the low byte with the operand above it, as in 0x3F85, so the scheme
        // must look at the low byte alone.
        Machine.TraceBytes[5] = 0x3F00u | opcode;
        const auto before = Window();
        BusWriteZeroPage(0x3F, value);
        if (bank < 0) {
            EXPECT_EQ(Window(), before);
        } else {
            EXPECT_TRUE(Shows(0x1000, 0x1800, static_cast<uint32_t>(bank) * 0x800));
            EXPECT_TRUE(Shows(0x1800, 0x2000, 0x1800)); // the upper half never switches
        }
    }
}

TEST_F(BankSchemes, Bank3FCartridgeAccessesSwitchNothing) {
    Start(Bank3F, 0);
    // The opcode would allow a switch, so only the address can prevent it; 0x103F shares its low
    // bits with 0x3F but is a cartridge address.
    Machine.TraceBytes[0] = 0x85;
    const auto before = Block();
    for (uint32_t a : {0x1000u, 0x103Fu, 0x1FF8u, 0x1FF9u, 0x1FE0u}) {
        EXPECT_EQ(BusRead(a), before[a]);
        BusWrite(a, 0x03);
    }
    EXPECT_EQ(Block(), before);
}

} // namespace
