// Addressing modes, handler shapes and the arithmetic shared by the documented and the
// undocumented opcode handlers. Internal to core/.
//
// A handler is a shape (a template over an addressing mode and an operation) called with the
// handler's base cycles, a constant from the opcode list (CyclesOf its name); so each handler
// compiles to straight-line code. Every shape first charges the cycles and advances PC, then
// forms the address; operands always come from the image at a + 1 and a + 2, never from PC.
#pragma once

#include "internal/boundary.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "bus/bus.h"
#include "core/execution.h"
#include "core/handlers.h"
#include "core/machine.h"

namespace opcodes {

// The two operand bytes after the opcode at a, low byte first: one load on a little-endian host.
inline uint16_t Operand16(const uint8_t* as, uint32_t a) {
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t operand;
        std::memcpy(&operand, as + a + 1, 2);
        return operand;
    } else {
        return static_cast<uint16_t>(as[a + 1] | as[a + 2] << 8);
    }
}

// Adds the page-crossing cycle when adding the index to the low byte carries.
inline void ChargePageCross(uint32_t low, uint8_t index) {
    if (low + index > 0xFF)
        ++Machine.Cpu.InstructionCycles;
}

// --- Addressing modes ----------------------------------------------------------------------
// Each mode gives its length, whether data go through the zero-page bus entries, and
// Address<Charge>(as, a): the effective address, charging the page-crossing cycle if Charge.

struct Immediate {
    static constexpr uint16_t Length = 2;
};

struct ZeroPage {
    static constexpr uint16_t Length = 2;
    static constexpr bool InPageZero = true;
    template <bool Charge>
    static uint32_t Address(const uint8_t* as, uint32_t a) { return as[a + 1]; }
};

struct ZeroPageX {
    static constexpr uint16_t Length = 2;
    static constexpr bool InPageZero = true;
    template <bool Charge>
    static uint32_t Address(const uint8_t* as, uint32_t a) {
        return (as[a + 1] + Machine.Cpu.X) & 0xFF;
    }
};

struct ZeroPageY {
    static constexpr uint16_t Length = 2;
    static constexpr bool InPageZero = true;
    template <bool Charge>
    static uint32_t Address(const uint8_t* as, uint32_t a) {
        return (as[a + 1] + Machine.Cpu.Y) & 0xFF;
    }
};

struct Absolute {
    static constexpr uint16_t Length = 3;
    static constexpr bool InPageZero = false;
    template <bool Charge>
    static uint32_t Address(const uint8_t* as, uint32_t a) { return Operand16(as, a); }
};

template <uint8_t CpuState::*Index>
struct AbsoluteIndexed {
    static constexpr uint16_t Length = 3;
    static constexpr bool InPageZero = false;
    template <bool Charge>
    static uint32_t Address(const uint8_t* as, uint32_t a) {
        const uint32_t base = Operand16(as, a);
        const uint8_t index = Machine.Cpu.*Index;
        if constexpr (Charge)
            ChargePageCross(base & 0xFF, index);
        return (base + index) & 0xFFFF;
    }
};
using AbsoluteX = AbsoluteIndexed<&CpuState::X>;
using AbsoluteY = AbsoluteIndexed<&CpuState::Y>;

// (zp,X): the pointer is read through the zero-page bus entries and wraps within page 0.
struct IndexedIndirect {
    static constexpr uint16_t Length = 2;
    static constexpr bool InPageZero = false;
    template <bool Charge>
    static uint32_t Address(const uint8_t* as, uint32_t a) {
        const uint32_t p = (as[a + 1] + Machine.Cpu.X) & 0xFF;
        const uint32_t lo = BusReadZeroPage(p);
        const uint32_t hi = BusReadZeroPage((p + 1) & 0xFF);
        return hi << 8 | lo;
    }
};

// (zp),Y: the pointer reads come before the page-crossing cycle is charged.
struct IndirectIndexed {
    static constexpr uint16_t Length = 2;
    static constexpr bool InPageZero = false;
    template <bool Charge>
    static uint32_t Address(const uint8_t* as, uint32_t a) {
        const uint32_t op = as[a + 1];
        const uint32_t lo = BusReadZeroPage(op);
        const uint32_t hi = BusReadZeroPage((op + 1) & 0xFF);
        const uint8_t y = Machine.Cpu.Y;
        if constexpr (Charge)
            ChargePageCross(lo, y);
        return ((hi << 8) + lo + y) & 0xFFFF;
    }
};

template <class Mode>
inline uint8_t ReadData(uint32_t ea) {
    if constexpr (Mode::InPageZero)
        return BusReadZeroPage(ea);
    else
        return BusRead(ea);
}

template <class Mode>
inline void WriteData(uint32_t ea, uint8_t v) {
    if constexpr (Mode::InPageZero)
        BusWriteZeroPage(ea, v);
    else
        BusWrite(ea, v);
}

// --- Handler shapes ------------------------------------------------------------------------

inline void Begin(uint8_t cycles, uint16_t length) {
    CpuState& cpu = Machine.Cpu;
    cpu.InstructionCycles = cycles;
    cpu.PC = static_cast<uint16_t>(cpu.PC + length);
}

// Reads M once (indexed reads charge the page-crossing cycle) and hands it to Op.
template <class Mode, void (*Op)(uint8_t)>
void Read(uint8_t* as, uint32_t a, uint8_t cycles) {
    Begin(cycles, Mode::Length);
    if constexpr (requires { Mode::InPageZero; })
        Op(ReadData<Mode>(Mode::template Address<true>(as, a)));
    else
        Op(as[a + 1]);
}

// Writes Value() without reading memory first and without a page-crossing cycle.
template <class Mode, uint8_t (*Value)()>
void Store(uint8_t* as, uint32_t a, uint8_t cycles) {
    Begin(cycles, Mode::Length);
    const uint32_t ea = Mode::template Address<false>(as, a);
    WriteData<Mode>(ea, Value());
}

// Reads M once, writes Modify(M) once to the same address through the same kind of entry,
// then hands the new byte to Combine.
template <class Mode, uint8_t (*Modify)(uint8_t), void (*Combine)(uint8_t)>
void ReadModifyWrite(uint8_t* as, uint32_t a, uint8_t cycles) {
    Begin(cycles, Mode::Length);
    const uint32_t ea = Mode::template Address<false>(as, a);
    const uint8_t m = Modify(ReadData<Mode>(ea));
    WriteData<Mode>(ea, m);
    Combine(m);
}

template <void (*Op)()>
void Implied(uint8_t*, uint32_t, uint8_t cycles) {
    Begin(cycles, 1);
    Op();
}

// Moves past the instruction without touching memory.
template <uint16_t Length>
void Skip(uint8_t*, uint32_t, uint8_t cycles) {
    Begin(cycles, Length);
}

// --- Operations shared by both sets ----------------------------------------------------------

inline void SetCarry(bool c) {
    uint8_t& p = Machine.Cpu.P;
    p = static_cast<uint8_t>((p & AllFlagsBut(FlagC)) | (c ? FlagC : 0));
}

inline uint8_t ShiftLeft(uint8_t v) {
    SetCarry(v & 0x80);
    return static_cast<uint8_t>(v << 1);
}
inline uint8_t RotateLeft(uint8_t v) {
    const uint8_t in = Machine.Cpu.P & FlagC;
    SetCarry(v & 0x80);
    return static_cast<uint8_t>(v << 1 | in);
}
inline uint8_t ShiftRight(uint8_t v) {
    SetCarry(v & 0x01);
    return static_cast<uint8_t>(v >> 1);
}
inline uint8_t RotateRight(uint8_t v) {
    const uint8_t in = static_cast<uint8_t>((Machine.Cpu.P & FlagC) << 7);
    SetCarry(v & 0x01);
    return static_cast<uint8_t>(v >> 1 | in);
}
inline void And(uint8_t m) { SetNZ(Machine.Cpu.A &= m); }
inline void Ora(uint8_t m) { SetNZ(Machine.Cpu.A |= m); }
inline void Eor(uint8_t m) { SetNZ(Machine.Cpu.A ^= m); }
inline void Cmp(uint8_t m) { CompareFlags(Machine.Cpu.A, m); }

inline uint8_t Increment(uint8_t v) { return static_cast<uint8_t>(v + 1); }
inline uint8_t Decrement(uint8_t v) { return static_cast<uint8_t>(v - 1); }

// In decimal mode N, V and Z come from the binary sum; the result and C from the adjustment.
inline void AddWithCarry(uint8_t m) {
    CpuState& cpu = Machine.Cpu;
    const uint32_t c = cpu.P & FlagC;
    cpu.P &= AllFlagsBut(FlagN | FlagV | FlagZ | FlagC);
    const uint32_t s = cpu.A + m + c;
    const uint8_t r = static_cast<uint8_t>(s);
    if (~(cpu.A ^ m) & (cpu.A ^ r) & 0x80)
        cpu.P |= FlagV;
    if (!(cpu.P & FlagD)) {
        cpu.A = r;
        if (s > 0xFF)
            cpu.P |= FlagC;
        SetNZ(r);
        return;
    }
    cpu.P |= r & FlagN;
    if (r == 0)
        cpu.P |= FlagZ;
    const bool half = (cpu.A & 0x0F) + (m & 0x0F) + c > 0x0F;
    const bool low = (r & 0x0F) > 9 || half;
    const bool high = r > 0x99 || s > 0xFF;
    cpu.A = static_cast<uint8_t>(r + (low ? 0x06 : 0) + (high ? 0x60 : 0));
    if (high)
        cpu.P |= FlagC;
}

inline void SubtractWithBorrow(uint8_t m) {
    CpuState& cpu = Machine.Cpu;
    const int32_t b = 1 - (cpu.P & FlagC);
    cpu.P &= AllFlagsBut(FlagN | FlagV | FlagZ | FlagC);
    const int32_t d = cpu.A - m - b;
    const uint8_t r = static_cast<uint8_t>(d);
    if ((cpu.A ^ m) & (cpu.A ^ r) & 0x80)
        cpu.P |= FlagV;
    if (!(cpu.P & FlagD)) {
        cpu.A = r;
        if (d >= 0)
            cpu.P |= FlagC;
        SetNZ(r);
        return;
    }
    cpu.P |= r & FlagN;
    if (r == 0)
        cpu.P |= FlagZ;
    const bool half = (cpu.A & 0x0F) < (m & 0x0F) + b;
    const bool low = (r & 0x0F) > 9 || half;
    const bool high = r > 0x99 || d < 0;
    cpu.A = static_cast<uint8_t>(r - (low ? 0x06 : 0) - (high ? 0x60 : 0));
    if (!(high || (low && r < 6)))
        cpu.P |= FlagC;
}

} // namespace opcodes
