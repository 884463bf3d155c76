// The 93 undocumented opcodes that do not jam.
#include <type_traits>

#include "core/addressing.h"
#include "core/handlers.h"

using namespace opcodes;

namespace {

constinit CpuState& Cpu = Machine.Cpu;

void Lax(uint8_t m) { SetNZ(Cpu.A = Cpu.X = m); }
void Las(uint8_t m) { SetNZ(Cpu.A = Cpu.X = Cpu.S = m & Cpu.S); }

// SAX, unlike the documented stores, sets N and Z from the stored byte.
uint8_t AndAX() {
    const uint8_t v = Cpu.A & Cpu.X;
    SetNZ(v);
    return v;
}

void AndCarry(uint8_t v) {
    SetNZ(Cpu.A &= v);
    SetCarry(Cpu.A & 0x80);
}

void AndShiftRight(uint8_t v) {
    const uint8_t t = Cpu.A & v;
    SetCarry(t & 0x01);
    SetNZ(Cpu.A = t >> 1);
}

// Flags from bits 6 and 5 of the rotated result, the same in decimal mode.
void AndRotateRight(uint8_t v) {
    const uint8_t t = Cpu.A & v;
    Cpu.A = static_cast<uint8_t>(t >> 1 | (Cpu.P & FlagC) << 7);
    const bool bit6 = Cpu.A & 0x40, bit5 = Cpu.A & 0x20;
    SetCarry(bit6);
    Cpu.P = static_cast<uint8_t>((Cpu.P & AllFlagsBut(FlagV)) | (bit6 != bit5 ? FlagV : 0));
    SetNZ(Cpu.A);
}

// C is set when the subtraction borrows, the opposite sense of CMP; V is left alone.
void SubtractFromAX(uint8_t v) {
    const uint8_t t = Cpu.A & Cpu.X;
    SetCarry(t < v);
    SetNZ(Cpu.X = static_cast<uint8_t>(t - v));
}

// The high-byte stores AND their value with H + 1, h1 below.
uint8_t ShaValue(uint8_t h1) { return Cpu.A & Cpu.X & h1; }
uint8_t TasValue(uint8_t h1) {
    Cpu.S = Cpu.A & Cpu.X;
    return Cpu.S & h1;
}
uint8_t ShyValue(uint8_t h1) { return Cpu.Y & h1; }
uint8_t ShxValue(uint8_t h1) { return Cpu.X & h1; }

// H is the operand's own high byte for the absolute modes and the high byte of the final
// address for (zp),Y; neither charges a page-crossing cycle.
template <class Mode, uint8_t (*Value)(uint8_t)>
void HighByteStore(uint8_t* as, uint32_t a, uint8_t cycles) {
    Begin(cycles, Mode::Length);
    const uint32_t ea = Mode::template Address<false>(as, a);
    const uint32_t h = std::is_same_v<Mode, IndirectIndexed> ? ea >> 8 : as[a + 2];
    BusWrite(ea, Value(static_cast<uint8_t>(h + 1)));
}

} // namespace

// Each handler is a shape given the handler's base cycles.
#define HANDLER(name, ...) \
    void name(uint8_t* as, uint32_t a) { __VA_ARGS__(as, a, CyclesOf(#name)); }

// Modes in the order (zp,X), zp, abs, (zp),Y, zp,X, abs,Y, abs,X.
#define COMBINED_GROUP(Name, Modify, Combine)                              \
    HANDLER(Name##IndX, ReadModifyWrite<IndexedIndirect, Modify, Combine>) \
    HANDLER(Name##Zp, ReadModifyWrite<ZeroPage, Modify, Combine>)          \
    HANDLER(Name##Abs, ReadModifyWrite<Absolute, Modify, Combine>)         \
    HANDLER(Name##IndY, ReadModifyWrite<IndirectIndexed, Modify, Combine>) \
    HANDLER(Name##ZpX, ReadModifyWrite<ZeroPageX, Modify, Combine>)        \
    HANDLER(Name##AbsY, ReadModifyWrite<AbsoluteY, Modify, Combine>)       \
    HANDLER(Name##AbsX, ReadModifyWrite<AbsoluteX, Modify, Combine>)

COMBINED_GROUP(Slo, ShiftLeft, Ora)
COMBINED_GROUP(Rla, RotateLeft, And)
COMBINED_GROUP(Sre, ShiftRight, Eor)
COMBINED_GROUP(Rra, RotateRight, AddWithCarry)
COMBINED_GROUP(Dcp, Decrement, Cmp)
COMBINED_GROUP(Isc, Increment, SubtractWithBorrow)

HANDLER(LaxIndX, Read<IndexedIndirect, Lax>)
HANDLER(LaxZp, Read<ZeroPage, Lax>)
HANDLER(LaxAbs, Read<Absolute, Lax>)
HANDLER(LaxIndY, Read<IndirectIndexed, Lax>)
HANDLER(LaxZpY, Read<ZeroPageY, Lax>)
HANDLER(LaxAbsY, Read<AbsoluteY, Lax>)
HANDLER(LasAbsY, Read<AbsoluteY, Las>)

HANDLER(SaxIndX, Store<IndexedIndirect, AndAX>)
HANDLER(SaxZp, Store<ZeroPage, AndAX>)
HANDLER(SaxAbs, Store<Absolute, AndAX>)
HANDLER(SaxZpY, Store<ZeroPageY, AndAX>)

HANDLER(ShaIndY, HighByteStore<IndirectIndexed, ShaValue>)
HANDLER(ShaAbsY, HighByteStore<AbsoluteY, ShaValue>)
HANDLER(TasAbsY, HighByteStore<AbsoluteY, TasValue>)
HANDLER(ShyAbsX, HighByteStore<AbsoluteX, ShyValue>)
HANDLER(ShxAbsY, HighByteStore<AbsoluteY, ShxValue>)

HANDLER(Anc, Read<Immediate, AndCarry>)
HANDLER(Alr, Read<Immediate, AndShiftRight>)
HANDLER(Arr, Read<Immediate, AndRotateRight>)
HANDLER(Sbx, Read<Immediate, SubtractFromAX>)
HANDLER(Ane, Skip<2>)
HANDLER(Lxa, Skip<2>)

// No NOP reads memory, so one on a register or hot spot has no side effect.
HANDLER(NopImplied, Skip<1>)
HANDLER(NopImm, Skip<2>)
HANDLER(NopZp, Skip<2>)
HANDLER(NopZpX, Skip<2>)
HANDLER(NopAbs, Skip<3>)
HANDLER(NopAbsX, Skip<3>)

#undef COMBINED_GROUP
#undef HANDLER
