// The 151 documented 6502 opcodes.
#include "emulation/bus/register_addresses.h"
#include "emulation/core/addressing.h"
#include "emulation/core/handlers.h"

using namespace opcodes;

namespace {

constinit CpuState& Cpu = Machine.Cpu;

void Lda(uint8_t m) { SetNZ(Cpu.A = m); }
void Ldx(uint8_t m) { SetNZ(Cpu.X = m); }
void Ldy(uint8_t m) { SetNZ(Cpu.Y = m); }
void Cpx(uint8_t m) { CompareFlags(Cpu.X, m); }
void Cpy(uint8_t m) { CompareFlags(Cpu.Y, m); }
void Bit(uint8_t m) {
    Cpu.P &= AllFlagsBut(FlagN | FlagV | FlagZ);
    if ((Cpu.A & m) == 0)
        Cpu.P |= FlagZ;
    Cpu.P |= m & (FlagN | FlagV);
}

uint8_t RegisterA() { return Cpu.A; }
uint8_t RegisterX() { return Cpu.X; }
uint8_t RegisterY() { return Cpu.Y; }

void TransferAX() { SetNZ(Cpu.X = Cpu.A); }
void TransferAY() { SetNZ(Cpu.Y = Cpu.A); }
void TransferXA() { SetNZ(Cpu.A = Cpu.X); }
void TransferYA() { SetNZ(Cpu.A = Cpu.Y); }
void TransferSX() { SetNZ(Cpu.X = Cpu.S); }
void TransferXS() { Cpu.S = Cpu.X; }
void IncrementX() { SetNZ(++Cpu.X); }
void IncrementY() { SetNZ(++Cpu.Y); }
void DecrementX() { SetNZ(--Cpu.X); }
void DecrementY() { SetNZ(--Cpu.Y); }

template <uint8_t Clear, uint8_t Set>
void ChangeFlag() { Cpu.P = static_cast<uint8_t>((Cpu.P & AllFlagsBut(Clear)) | Set); }

template <uint8_t Opcode, uint8_t (*Modify)(uint8_t)>
void Accumulator(uint8_t*, uint32_t) {
    Begin<Opcode>(1);
    SetNZ(Cpu.A = Modify(Cpu.A));
}

template <uint8_t Opcode, uint8_t Flag, bool Value>
void Branch(uint8_t*, uint32_t a) {
    Cpu.InstructionCycles = BaseCycleTable[Opcode];
    if (((Cpu.P & Flag) != 0) == Value)
        TakeBranch(a);
    else
        Cpu.PC = static_cast<uint16_t>(Cpu.PC + 2);
}

// PHA and PHP push through the bus at 0x0000 + S; with S below 0x80 that is a TIA register.
void Push(uint8_t v) {
    BusWrite(Cpu.S, v);
    --Cpu.S;
}
uint8_t Pull() {
    ++Cpu.S;
    return BusRead(Cpu.S);
}

uint16_t Word(const uint8_t* as, uint32_t address) {
    return static_cast<uint16_t>(as[address] | as[address + 1] << 8);
}

} // namespace

#define HANDLER(name, ...) \
    void name(uint8_t* as, uint32_t a) { __VA_ARGS__(as, a); }

// Modes in the order #, zp, zp,X, abs, abs,X, abs,Y, (zp,X), (zp),Y.
#define READ_GROUP(Name, Op, imm, zp, zpx, abs, absx, absy, indx, indy) \
    HANDLER(Name##Imm, Read<imm, Immediate, Op>)                        \
    HANDLER(Name##Zp, Read<zp, ZeroPage, Op>)                           \
    HANDLER(Name##ZpX, Read<zpx, ZeroPageX, Op>)                        \
    HANDLER(Name##Abs, Read<abs, Absolute, Op>)                         \
    HANDLER(Name##AbsX, Read<absx, AbsoluteX, Op>)                      \
    HANDLER(Name##AbsY, Read<absy, AbsoluteY, Op>)                      \
    HANDLER(Name##IndX, Read<indx, IndexedIndirect, Op>)                \
    HANDLER(Name##IndY, Read<indy, IndirectIndexed, Op>)

READ_GROUP(Lda, Lda, 0xA9, 0xA5, 0xB5, 0xAD, 0xBD, 0xB9, 0xA1, 0xB1)
READ_GROUP(And, And, 0x29, 0x25, 0x35, 0x2D, 0x3D, 0x39, 0x21, 0x31)
READ_GROUP(Ora, Ora, 0x09, 0x05, 0x15, 0x0D, 0x1D, 0x19, 0x01, 0x11)
READ_GROUP(Eor, Eor, 0x49, 0x45, 0x55, 0x4D, 0x5D, 0x59, 0x41, 0x51)
READ_GROUP(Adc, AddWithCarry, 0x69, 0x65, 0x75, 0x6D, 0x7D, 0x79, 0x61, 0x71)
READ_GROUP(Sbc, SubtractWithBorrow, 0xE9, 0xE5, 0xF5, 0xED, 0xFD, 0xF9, 0xE1, 0xF1)
READ_GROUP(Cmp, Cmp, 0xC9, 0xC5, 0xD5, 0xCD, 0xDD, 0xD9, 0xC1, 0xD1)

HANDLER(LdxImm, Read<0xA2, Immediate, Ldx>)
HANDLER(LdxZp, Read<0xA6, ZeroPage, Ldx>)
HANDLER(LdxZpY, Read<0xB6, ZeroPageY, Ldx>)
HANDLER(LdxAbs, Read<0xAE, Absolute, Ldx>)
HANDLER(LdxAbsY, Read<0xBE, AbsoluteY, Ldx>)
HANDLER(LdyImm, Read<0xA0, Immediate, Ldy>)
HANDLER(LdyZp, Read<0xA4, ZeroPage, Ldy>)
HANDLER(LdyZpX, Read<0xB4, ZeroPageX, Ldy>)
HANDLER(LdyAbs, Read<0xAC, Absolute, Ldy>)
HANDLER(LdyAbsX, Read<0xBC, AbsoluteX, Ldy>)
HANDLER(CpxImm, Read<0xE0, Immediate, Cpx>)
HANDLER(CpxZp, Read<0xE4, ZeroPage, Cpx>)
HANDLER(CpxAbs, Read<0xEC, Absolute, Cpx>)
HANDLER(CpyImm, Read<0xC0, Immediate, Cpy>)
HANDLER(CpyZp, Read<0xC4, ZeroPage, Cpy>)
HANDLER(CpyAbs, Read<0xCC, Absolute, Cpy>)
HANDLER(BitZp, Read<0x24, ZeroPage, Bit>)
HANDLER(BitAbs, Read<0x2C, Absolute, Bit>)

HANDLER(StaZp, Store<0x85, ZeroPage, RegisterA>)
HANDLER(StaZpX, Store<0x95, ZeroPageX, RegisterA>)
HANDLER(StaAbs, Store<0x8D, Absolute, RegisterA>)
HANDLER(StaAbsX, Store<0x9D, AbsoluteX, RegisterA>)
HANDLER(StaAbsY, Store<0x99, AbsoluteY, RegisterA>)
HANDLER(StaIndX, Store<0x81, IndexedIndirect, RegisterA>)
HANDLER(StaIndY, Store<0x91, IndirectIndexed, RegisterA>)
HANDLER(StxZp, Store<0x86, ZeroPage, RegisterX>)
HANDLER(StxZpY, Store<0x96, ZeroPageY, RegisterX>)
HANDLER(StxAbs, Store<0x8E, Absolute, RegisterX>)
HANDLER(StyZp, Store<0x84, ZeroPage, RegisterY>)
HANDLER(StyZpX, Store<0x94, ZeroPageX, RegisterY>)
HANDLER(StyAbs, Store<0x8C, Absolute, RegisterY>)

// Modes in the order zp, zp,X, abs, abs,X; N and Z come from the new byte.
#define MEMORY_GROUP(Name, Modify, zp, zpx, abs, absx)                   \
    HANDLER(Name##Zp, ReadModifyWrite<zp, ZeroPage, Modify, SetNZ>)      \
    HANDLER(Name##ZpX, ReadModifyWrite<zpx, ZeroPageX, Modify, SetNZ>)   \
    HANDLER(Name##Abs, ReadModifyWrite<abs, Absolute, Modify, SetNZ>)    \
    HANDLER(Name##AbsX, ReadModifyWrite<absx, AbsoluteX, Modify, SetNZ>)

MEMORY_GROUP(Inc, Increment, 0xE6, 0xF6, 0xEE, 0xFE)
MEMORY_GROUP(Dec, Decrement, 0xC6, 0xD6, 0xCE, 0xDE)
MEMORY_GROUP(Asl, ShiftLeft, 0x06, 0x16, 0x0E, 0x1E)
MEMORY_GROUP(Lsr, ShiftRight, 0x46, 0x56, 0x4E, 0x5E)
MEMORY_GROUP(Rol, RotateLeft, 0x26, 0x36, 0x2E, 0x3E)
MEMORY_GROUP(Ror, RotateRight, 0x66, 0x76, 0x6E, 0x7E)
HANDLER(AslAcc, Accumulator<0x0A, ShiftLeft>)
HANDLER(LsrAcc, Accumulator<0x4A, ShiftRight>)
HANDLER(RolAcc, Accumulator<0x2A, RotateLeft>)
HANDLER(RorAcc, Accumulator<0x6A, RotateRight>)

HANDLER(Tax, Implied<0xAA, TransferAX>)
HANDLER(Tay, Implied<0xA8, TransferAY>)
HANDLER(Txa, Implied<0x8A, TransferXA>)
HANDLER(Tya, Implied<0x98, TransferYA>)
HANDLER(Tsx, Implied<0xBA, TransferSX>)
HANDLER(Txs, Implied<0x9A, TransferXS>)
HANDLER(Inx, Implied<0xE8, IncrementX>)
HANDLER(Iny, Implied<0xC8, IncrementY>)
HANDLER(Dex, Implied<0xCA, DecrementX>)
HANDLER(Dey, Implied<0x88, DecrementY>)

HANDLER(Clc, Implied<0x18, ChangeFlag<FlagC, 0>>)
HANDLER(Sec, Implied<0x38, ChangeFlag<0, FlagC>>)
HANDLER(Cli, Implied<0x58, ChangeFlag<FlagI, 0>>)
HANDLER(Sei, Implied<0x78, ChangeFlag<0, FlagI>>)
HANDLER(Clv, Implied<0xB8, ChangeFlag<FlagV, 0>>)
HANDLER(Cld, Implied<0xD8, ChangeFlag<FlagD, 0>>)
HANDLER(Sed, Implied<0xF8, ChangeFlag<0, FlagD>>)

HANDLER(Bpl, Branch<0x10, FlagN, false>)
HANDLER(Bmi, Branch<0x30, FlagN, true>)
HANDLER(Bvc, Branch<0x50, FlagV, false>)
HANDLER(Bvs, Branch<0x70, FlagV, true>)
HANDLER(Bcc, Branch<0x90, FlagC, false>)
HANDLER(Bcs, Branch<0xB0, FlagC, true>)
HANDLER(Bne, Branch<0xD0, FlagZ, false>)
HANDLER(Beq, Branch<0xF0, FlagZ, true>)

HANDLER(Nop, Skip<0xEA, 1>)

#undef MEMORY_GROUP
#undef READ_GROUP
#undef HANDLER

void Pha(uint8_t*, uint32_t) {
    Begin<0x48>(1);
    Push(Cpu.A);
}

// P is pushed exactly as stored: bits 4 and 5 are not forced.
void Php(uint8_t*, uint32_t) {
    Begin<0x08>(1);
    Push(Cpu.P);
}

void Pla(uint8_t*, uint32_t) {
    Begin<0x68>(1);
    SetNZ(Cpu.A = Pull());
}

void Plp(uint8_t*, uint32_t) {
    Begin<0x28>(1);
    Cpu.P = Pull();
}

void JmpAbs(uint8_t* as, uint32_t a) {
    Cpu.InstructionCycles = BaseCycleTable[0x4C];
    Cpu.PC = Operand16(as, a) & 0x1FFF;
}

// The pointer is read from the image; its high byte comes from the start of the same page when
// the low byte sits at the end of one.
void JmpInd(uint8_t* as, uint32_t a) {
    Cpu.InstructionCycles = BaseCycleTable[0x6C];
    const uint32_t p = Operand16(as, a) & 0x1FFF;
    const uint32_t lo = as[p];
    const uint32_t hi = as[(p & 0x1F00) + ((p + 1) & 0xFF)];
    Cpu.PC = static_cast<uint16_t>((hi << 8 | lo) & 0x1FFF);
}

// JSR, RTS and RTI move their stack bytes straight in the image, without bus side effects.
void Jsr(uint8_t* as, uint32_t a) {
    Cpu.InstructionCycles = BaseCycleTable[0x20];
    Cpu.PC = Operand16(as, a) & 0x1FFF;
    const uint32_t r = a + 2;
    as[Cpu.S] = static_cast<uint8_t>(r >> 8);
    as[(Cpu.S - 1) & 0xFF] = static_cast<uint8_t>(r);
    Cpu.S = static_cast<uint8_t>(Cpu.S - 2);
}

void Rts(uint8_t* as, uint32_t) {
    Cpu.InstructionCycles = BaseCycleTable[0x60];
    const uint32_t lo = as[(Cpu.S + 1) & 0xFF];
    const uint32_t hi = as[(Cpu.S + 2) & 0xFF];
    Cpu.S = static_cast<uint8_t>(Cpu.S + 2);
    Cpu.PC = static_cast<uint16_t>(((hi << 8 | lo) + 1) & 0x1FFF);
}

void Rti(uint8_t* as, uint32_t) {
    Cpu.InstructionCycles = BaseCycleTable[0x40];
    Cpu.P = as[(Cpu.S + 1) & 0xFF];
    const uint32_t lo = as[(Cpu.S + 2) & 0xFF];
    const uint32_t hi = as[(Cpu.S + 3) & 0xFF];
    Cpu.S = static_cast<uint8_t>(Cpu.S + 3);
    Cpu.PC = static_cast<uint16_t>((hi << 8 | lo) & 0x1FFF);
}

// BRK pushes through the bus, then sets B in P itself; I is left as it was.
void Brk(uint8_t* as, uint32_t a) {
    Cpu.InstructionCycles = BaseCycleTable[0x00];
    const uint32_t r = a + 2;
    Push(static_cast<uint8_t>(r >> 8));
    Push(static_cast<uint8_t>(r));
    Push(Cpu.P);
    Cpu.P |= FlagB;
    Cpu.PC = Word(as, BreakVector) & 0x1FFF;
}
