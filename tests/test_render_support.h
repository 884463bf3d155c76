// Shared by the renderer and frame-driver tests: tiny programs in the cartridge window.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "bus/bus.h"
#include "bus/register_addresses.h"
#include "bus/riot.h"
#include "core/machine.h"

namespace render_test {

// Opcodes the fixtures use; the registers are those of emulation/bus/register_addresses.h (zero-page
// operands: INPT0 is read at its image address 0x38, a mirror of 0x08).
enum : uint8_t {
    Nop = 0xEA, LdaImm = 0xA9, LdaZp = 0xA5, LdxImm = 0xA2, StaZp = 0x85, StaAbs = 0x8D, StxZp = 0x86,
    Inx = 0xE8, Dex = 0xCA, Bne = 0xD0, Bpl = 0x10, BitZp = 0x24, JmpAbs = 0x4C, JamOp = 0x02,
};

// Places code at `address` of the window and starts the CPU there.
inline void Load(std::initializer_list<uint8_t> code, uint32_t address = 0x1000) {
    std::memcpy(AddressSpace + address, code.begin(), code.size());
    Machine.Cpu.PC = static_cast<uint16_t>(address);
}
inline void LoadNops(uint32_t address, int count) {
    std::memset(AddressSpace + address, Nop, static_cast<size_t>(count));
}
inline void Write(uint16_t address, uint8_t value) { TiaWriteTable[address](value); }
// Counts the timer down one per CPU cycle from `count`, so the cycles advanced are visible.
inline void StartCycleTimer(uint8_t count) {
    Machine.Riot.TimerTick = Tick1;
    Machine.Riot.TimerCount = count;
    Machine.Riot.TimerExpired = 0;
}

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override { ClearMachineForTesting(); }
};

} // namespace render_test
