// Helpers for the instruction tests: machine code poked into the image and run one instruction
// at a time, cases given as tables of registers and memory before and after.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "core/execution.h"
#include "core/machine.h"

namespace cpu_test {

inline constexpr uint16_t CodeStart = 0x1000;

struct Registers {
    uint8_t a = 0, x = 0, y = 0, p = 0, s = 0xFF;
    bool operator==(const Registers&) const = default;
};

inline void PrintTo(const Registers& r, std::ostream* os) {
    *os << std::hex << "{A=" << +r.a << " X=" << +r.x << " Y=" << +r.y << " P=" << +r.p
        << " S=" << +r.s << "}";
}

struct Poke {
    uint16_t address;
    uint8_t value;
};

// Pokes code into the image; Load also points PC at it.
inline void Place(std::initializer_list<uint8_t> code, uint16_t at) {
    uint16_t address = at;
    for (uint8_t byte : code) AddressSpace[address++] = byte;
}

inline void Load(std::initializer_list<uint8_t> code, uint16_t at = CodeStart) {
    Place(code, at);
    Machine.Cpu.PC = at;
}

inline void SetRegisters(const Registers& r) {
    CpuState& cpu = Machine.Cpu;
    cpu.A = r.a; cpu.X = r.x; cpu.Y = r.y; cpu.P = r.p; cpu.S = r.s;
}

inline Registers GetRegisters() {
    const CpuState& cpu = Machine.Cpu;
    return {cpu.A, cpu.X, cpu.Y, cpu.P, cpu.S};
}

inline RunStatus Step() { return ExecuteInstruction(AddressSpace); }

// One instruction at CodeStart from a cleared machine, with everything it should leave.
struct Case {
    const char* name;
    std::vector<uint8_t> code;
    Registers before;
    std::vector<Poke> memory;
    Registers after;
    std::vector<Poke> expected;
    uint32_t cycles;
    uint16_t length; // PC advance
};

inline void RunCase(const Case& c) {
    SCOPED_TRACE(c.name);
    ClearMachineForTesting();
    for (const Poke& poke : c.memory) AddressSpace[poke.address] = poke.value;
    uint16_t address = CodeStart;
    for (uint8_t byte : c.code) AddressSpace[address++] = byte;
    Machine.Cpu.PC = CodeStart;
    SetRegisters(c.before);
    EXPECT_EQ(Step(), StatusGoOn);
    EXPECT_EQ(GetRegisters(), c.after);
    for (const Poke& poke : c.expected)
        EXPECT_EQ(AddressSpace[poke.address], poke.value) << std::hex << "at " << poke.address;
    EXPECT_EQ(Machine.Cpu.InstructionCycles, c.cycles);
    EXPECT_EQ(Machine.Cpu.PC, CodeStart + c.length);
}

// A cartridge scheme that records every access it is handed and serves the window bytes.
struct SchemeAccess {
    uint32_t address;
    uint8_t data;
    bool operator==(const SchemeAccess&) const = default;
};

inline std::vector<SchemeAccess>& SchemeLog() {
    static std::vector<SchemeAccess> log;
    return log;
}

inline uint8_t RecordingScheme(uint32_t a, uint8_t d) {
    SchemeLog().push_back({a, d});
    return AddressSpace[a & 0x1FFF];
}

class CpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        SchemeLog().clear();
    }
};

} // namespace cpu_test
