// The 93 undocumented opcodes that do not jam.
#include <type_traits>

#include "emulation/core/addressing.h"
#include "emulation/core/handlers.h"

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
template <uint8_t Opcode, class Mode, uint8_t (*Value)(uint8_t)>
void HighByteStore(uint8_t* as, uint32_t a) {
    Begin<Opcode>(Mode::Length);
    const uint32_t ea = Mode::template Address<false>(as, a);
    const uint32_t h = std::is_same_v<Mode, IndirectIndexed> ? ea >> 8 : as[a + 2];
    BusWrite(ea, Value(static_cast<uint8_t>(h + 1)));
}

} // namespace

#define HANDLER(name, ...) \
    void name(uint8_t* as, uint32_t a) { __VA_ARGS__(as, a); }

// Modes in the order (zp,X), zp, abs, (zp),Y, zp,X, abs,Y, abs,X.
#define COMBINED_GROUP(Name, Modify, Combine, indx, zp, abs, indy, zpx, absy, absx)  \
    HANDLER(Name##IndX, ReadModifyWrite<indx, IndexedIndirect, Modify, Combine>)     \
    HANDLER(Name##Zp, ReadModifyWrite<zp, ZeroPage, Modify, Combine>)                \
    HANDLER(Name##Abs, ReadModifyWrite<abs, Absolute, Modify, Combine>)              \
    HANDLER(Name##IndY, ReadModifyWrite<indy, IndirectIndexed, Modify, Combine>)     \
    HANDLER(Name##ZpX, ReadModifyWrite<zpx, ZeroPageX, Modify, Combine>)             \
    HANDLER(Name##AbsY, ReadModifyWrite<absy, AbsoluteY, Modify, Combine>)           \
    HANDLER(Name##AbsX, ReadModifyWrite<absx, AbsoluteX, Modify, Combine>)

COMBINED_GROUP(Slo, ShiftLeft, Ora, 0x03, 0x07, 0x0F, 0x13, 0x17, 0x1B, 0x1F)
COMBINED_GROUP(Rla, RotateLeft, And, 0x23, 0x27, 0x2F, 0x33, 0x37, 0x3B, 0x3F)
COMBINED_GROUP(Sre, ShiftRight, Eor, 0x43, 0x47, 0x4F, 0x53, 0x57, 0x5B, 0x5F)
COMBINED_GROUP(Rra, RotateRight, AddWithCarry, 0x63, 0x67, 0x6F, 0x73, 0x77, 0x7B, 0x7F)
COMBINED_GROUP(Dcp, Decrement, Cmp, 0xC3, 0xC7, 0xCF, 0xD3, 0xD7, 0xDB, 0xDF)
COMBINED_GROUP(Isc, Increment, SubtractWithBorrow, 0xE3, 0xE7, 0xEF, 0xF3, 0xF7, 0xFB, 0xFF)

HANDLER(LaxIndX, Read<0xA3, IndexedIndirect, Lax>)
HANDLER(LaxZp, Read<0xA7, ZeroPage, Lax>)
HANDLER(LaxAbs, Read<0xAF, Absolute, Lax>)
HANDLER(LaxIndY, Read<0xB3, IndirectIndexed, Lax>)
HANDLER(LaxZpY, Read<0xB7, ZeroPageY, Lax>)
HANDLER(LaxAbsY, Read<0xBF, AbsoluteY, Lax>)
HANDLER(LasAbsY, Read<0xBB, AbsoluteY, Las>)

HANDLER(SaxIndX, Store<0x83, IndexedIndirect, AndAX>)
HANDLER(SaxZp, Store<0x87, ZeroPage, AndAX>)
HANDLER(SaxAbs, Store<0x8F, Absolute, AndAX>)
HANDLER(SaxZpY, Store<0x97, ZeroPageY, AndAX>)

HANDLER(ShaIndY, HighByteStore<0x93, IndirectIndexed, ShaValue>)
HANDLER(ShaAbsY, HighByteStore<0x9F, AbsoluteY, ShaValue>)
HANDLER(TasAbsY, HighByteStore<0x9B, AbsoluteY, TasValue>)
HANDLER(ShyAbsX, HighByteStore<0x9C, AbsoluteX, ShyValue>)
HANDLER(ShxAbsY, HighByteStore<0x9E, AbsoluteY, ShxValue>)

HANDLER(Anc, Read<0x0B, Immediate, AndCarry>)
HANDLER(Alr, Read<0x4B, Immediate, AndShiftRight>)
HANDLER(Arr, Read<0x6B, Immediate, AndRotateRight>)
HANDLER(Sbx, Read<0xCB, Immediate, SubtractFromAX>)
HANDLER(Ane, Skip<0x8B, 2>)
HANDLER(Lxa, Skip<0xAB, 2>)

// No NOP reads memory, so one on a register or hot spot has no side effect.
HANDLER(NopImplied, Skip<0x1A, 1>)
HANDLER(NopImm, Skip<0x80, 2>)
HANDLER(NopZp, Skip<0x04, 2>)
HANDLER(NopZpX, Skip<0x14, 2>)
HANDLER(NopAbs, Skip<0x0C, 3>)
HANDLER(NopAbsX, Skip<0x1C, 3>)

#undef COMBINED_GROUP
#undef HANDLER
