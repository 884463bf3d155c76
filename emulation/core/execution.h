// Instruction dispatch, cycle accounting and the flag helpers shared by all opcode handlers.
#pragma once

#include "internal/boundary.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/machine.h"

// Base cycles by opcode, from the opcode list, for the renderer to predict where the next
// instruction ends; a handler charges its own as a constant (CyclesOf in handlers.h).
inline constexpr uint8_t BaseCycleTable[256] = {
#define OPCODE(opcode, handler, cycles) cycles,
#include "core/opcode_list.def"
#undef OPCODE
};

extern const OpcodeHandler OpcodeTable[256];

// The status flags in P.
inline constexpr uint8_t FlagC = 0x01, FlagZ = 0x02, FlagI = 0x04, FlagD = 0x08, FlagB = 0x10,
                         FlagV = 0x40, FlagN = 0x80;

// A mask that clears the given flags of P and keeps the others.
constexpr uint8_t AllFlagsBut(uint8_t flags) { return static_cast<uint8_t>(~flags); }

// The instruction at PC as it is fetched: its address and its first four bytes, the opcode
// lowest. A loop that looks at the next opcode before it runs the instruction (the renderer's)
// fetches once for both.
struct FetchedInstruction {
    uint32_t Address;
    uint32_t Bytes;
    uint8_t Opcode() const { return static_cast<uint8_t>(Bytes); }
};

inline FetchedInstruction FetchInstruction(const uint8_t* as) {
    const uint32_t a = Machine.Cpu.PC & 0x1FFF;
    // At a = 0x1FFF the following bytes are the start of the RomImage, still inside the block.
    uint32_t bytes; // the byte at PC lowest: one load on a little-endian host
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bytes, as + a, 4);
    } else {
        bytes = static_cast<uint32_t>(as[a]) | static_cast<uint32_t>(as[a + 1]) << 8 |
                static_cast<uint32_t>(as[a + 2]) << 16 | static_cast<uint32_t>(as[a + 3]) << 24;
    }
    return {a, bytes};
}

// Runs the instruction fetched at PC (nothing may have run since the fetch) and returns its
// status. Inline: the renderer's loop runs it for every instruction.
inline RunStatus ExecuteFetched(uint8_t* as, FetchedInstruction fetched) {
    CpuState& cpu = Machine.Cpu;
    cpu.CurrentStatus = StatusGoOn;
    cpu.InstructionCycles = 0;
    Machine.TraceBytes[Machine.TraceIndex & 0xFF] = fetched.Bytes;
    OpcodeTable[fetched.Opcode()](as, fetched.Address);
    ++Machine.TraceIndex;
    Machine.CyclesInLine += static_cast<int32_t>(cpu.InstructionCycles);
    return cpu.CurrentStatus;
}

// Runs one instruction at PC and returns its status.
inline RunStatus ExecuteInstruction(uint8_t* as) { return ExecuteFetched(as, FetchInstruction(as)); }

// N and Z as a result byte sets them: a table, so that setting them is a lookup and a merge.
inline constexpr auto NZFlagsOf = [] {
    struct Table { uint8_t v[256]; constexpr uint8_t operator[](unsigned i) const { return v[i]; } } t{};
    for (unsigned v = 0; v < 256; ++v) t.v[v] = static_cast<uint8_t>(v == 0 ? FlagZ : (v & FlagN));
    return t;
}();

// The flag and branch helpers are inline: every handler calls them on its hot path.
inline void SetNZ(uint8_t v) {
    uint8_t& p = Machine.Cpu.P;
    p = static_cast<uint8_t>((p & AllFlagsBut(FlagN | FlagZ)) | NZFlagsOf[v]);
}

// Z where r equals m and N from r - m, as SetNZ of the difference; C where r is not below m.
inline void CompareFlags(uint8_t r, uint8_t m) {
    uint8_t& p = Machine.Cpu.P;
    const uint8_t d = static_cast<uint8_t>(r - m);
    p = static_cast<uint8_t>((p & AllFlagsBut(FlagN | FlagZ | FlagC)) | NZFlagsOf[d] | (r >= m ? FlagC : 0));
}

// A taken relative branch from the opcode at a: one cycle, and one more on a page change.
inline void TakeBranch(uint32_t a) {
    CpuState& cpu = Machine.Cpu;
    ++cpu.InstructionCycles;
    const uint16_t next = static_cast<uint16_t>(a + 2);
    const uint16_t target = static_cast<uint16_t>(next + static_cast<int8_t>(AddressSpace[a + 1]));
    if ((target & 0xFF00) != (next & 0xFF00))
        ++cpu.InstructionCycles;
    cpu.PC = target;
}

// The handler of all 12 JAM opcodes: stops the processor without moving PC or charging cycles.
void Jam(uint8_t* as, uint32_t a);
