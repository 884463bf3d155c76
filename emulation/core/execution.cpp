#include "emulation/core/execution.h"

#include <bit>
#include <cstring>

RunStatus ExecuteInstruction(uint8_t* as) {
    CpuState& cpu = Machine.Cpu;
    cpu.CurrentStatus = StatusGoOn;
    cpu.InstructionCycles = 0;
    const uint32_t a = cpu.PC & 0x1FFF;
    // At a = 0x1FFF the following bytes are the start of the RomImage, still inside the block.
    uint32_t bytes; // the byte at PC lowest: one load on a little-endian host
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bytes, as + a, 4);
    } else {
        bytes = static_cast<uint32_t>(as[a]) | static_cast<uint32_t>(as[a + 1]) << 8 |
                static_cast<uint32_t>(as[a + 2]) << 16 | static_cast<uint32_t>(as[a + 3]) << 24;
    }
    Machine.TraceBytes[Machine.TraceIndex & 0xFF] = bytes;
    OpcodeTable[as[a]](as, a);
    ++Machine.TraceIndex;
    Machine.CyclesInLine += static_cast<int32_t>(cpu.InstructionCycles);
    return cpu.CurrentStatus;
}

void Jam(uint8_t*, uint32_t) { Machine.Cpu.CurrentStatus = StatusJammed; }
