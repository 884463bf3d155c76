/*
 * Runs one instruction per call: the opcode byte picks a handler, which reports back through the
 * shared CPU state. PC is only read here, so handlers must move it.
 */
#include "core/execution.h"

RunStatus ExecuteInstruction(uint8_t* as) {
    CpuState& cpu = Machine.Cpu;
    cpu.CurrentStatus = StatusGoOn;
    cpu.InstructionCycles = 0;
    const uint32_t a = cpu.PC & 0x1FFF;
    Machine.TraceBytes[Machine.TraceIndex & 0xFF] =
        static_cast<uint32_t>(as[a]) | static_cast<uint32_t>(as[a + 1]) << 8 |
        static_cast<uint32_t>(as[a + 2]) << 16 | static_cast<uint32_t>(as[a + 3]) << 24;
    OpcodeTable[as[a]](as, a);
    ++Machine.TraceIndex;
    Machine.CyclesInLine += static_cast<int32_t>(cpu.InstructionCycles);
    return cpu.CurrentStatus;
}

void SetNZ(uint8_t v) {
    uint8_t& p = Machine.Cpu.P;
    p &= 0x7D;
    p |= v == 0 ? 0x02 : (v & 0x80);
}

// N comes from the difference, not the order: 0x90 against 0x01 leaves 0x8F, setting both C and N.
void CompareFlags(uint8_t r, uint8_t m) {
    uint8_t& p = Machine.Cpu.P;
    p &= 0x7C;
    const uint8_t d = static_cast<uint8_t>(r - m);
    if (r == m)
        p |= 0x03;
    else if (r > m)
        p |= 0x01;
    p |= d & 0x80;
}

// Page crossing is judged from the following instruction: a branch at 0x10FE with offset -2 goes
// from 0x1100 to 0x10FE and costs two extra cycles.
void TakeBranch(uint32_t a) {
    CpuState& cpu = Machine.Cpu;
    ++cpu.InstructionCycles;
    const uint16_t next = static_cast<uint16_t>(a + 2);
    const uint16_t target = static_cast<uint16_t>(next + static_cast<int8_t>(AddressSpace[a + 1]));
    if ((target & 0xFF00) != (next & 0xFF00))
        ++cpu.InstructionCycles;
    cpu.PC = target;
}

void Jam(uint8_t*, uint32_t) { Machine.Cpu.CurrentStatus = StatusJammed; }
