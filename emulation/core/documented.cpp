// The 151 documented 6502 opcodes.
#include "bus/register_addresses.h"
#include "core/addressing.h"
#include "core/handlers.h"

using namespace opcodes;

namespace {

// The reference is bound at compile time to the same Machine.Cpu that the shapes and shared
// helpers use, so register changes made here and there are seen by both.
constinit CpuState& Cpu = Machine.Cpu;

// These operations are handed to Read as template arguments. A load changes only N and Z, so C and
// V survive it.
void Lda(uint8_t m) { SetNZ(Cpu.A = m); }
void Ldx(uint8_t m) { SetNZ(Cpu.X = m); }
void Ldy(uint8_t m) { SetNZ(Cpu.Y = m); }
void Cpx(uint8_t m) { CompareFlags(Cpu.X, m); }
void Cpy(uint8_t m) { CompareFlags(Cpu.Y, m); }
// A is only tested, never changed: Z comes from A & m, but N and V are bits 7 and 6 of m itself.
// With A = 0x01 and m = 0xC0, all three end up set.
void Bit(uint8_t m) {
    Cpu.P &= AllFlagsBut(FlagN | FlagV | FlagZ);
    if ((Cpu.A & m) == 0)
        Cpu.P |= FlagZ;
    Cpu.P |= m & (FlagN | FlagV);
}

// Functions rather than values, because Store takes its source as a template argument and calls it
// after the address is formed.
uint8_t RegisterA() { return Cpu.A; }
uint8_t RegisterX() { return Cpu.X; }
uint8_t RegisterY() { return Cpu.Y; }

void TransferAX() { SetNZ(Cpu.X = Cpu.A); }
void TransferAY() { SetNZ(Cpu.Y = Cpu.A); }
void TransferXA() { SetNZ(Cpu.A = Cpu.X); }
void TransferYA() { SetNZ(Cpu.A = Cpu.Y); }
void TransferSX() { SetNZ(Cpu.X = Cpu.S); }
// Unlike the other transfers, this one leaves N and Z alone.
void TransferXS() { Cpu.S = Cpu.X; }
// The counters wrap as bytes: 0xFF steps to 0x00 and sets Z, while C is not touched.
void IncrementX() { SetNZ(++Cpu.X); }
void IncrementY() { SetNZ(++Cpu.Y); }
void DecrementX() { SetNZ(--Cpu.X); }
void DecrementY() { SetNZ(--Cpu.Y); }

// Either argument may be 0: clearing nothing gives the mask 0xFF, and setting nothing ORs in 0.
template <uint8_t Clear, uint8_t Set>
void ChangeFlag() { Cpu.P = static_cast<uint8_t>((Cpu.P & AllFlagsBut(Clear)) | Set); }

template <uint8_t (*Modify)(uint8_t)>
void Accumulator(uint8_t*, uint32_t, uint8_t cycles) {
    Begin(cycles, 1);
    // Modify runs first and has already put the shifted-out bit in C; SetNZ replaces only N and Z,
    // so that carry is kept.
    SetNZ(Cpu.A = Modify(Cpu.A));
}

template <uint8_t Flag, bool Value>
void Branch(uint8_t*, uint32_t a, uint8_t cycles) {
    // Begin is not used, because TakeBranch works out PC from a. The cycles must be stored before
    // the call, since TakeBranch adds its extra ones to them.
    Cpu.InstructionCycles = cycles;
    if (((Cpu.P & Flag) != 0) == Value)
        TakeBranch(a);
    else
        Cpu.PC = static_cast<uint16_t>(Cpu.PC + 2);
}

// PHA and PHP push through the bus at 0x0000 + S; with S below 0x80 that is a TIA register.
void Push(uint8_t v) {
    // S names the next free byte, so the write comes before the decrement. S wraps from 0x00 to
    // 0xFF.
    BusWrite(Cpu.S, v);
    --Cpu.S;
}
// Mirrors Push: S steps up first, wrapping from 0xFF to 0x00, and then names the byte to read.
uint8_t Pull() {
    ++Cpu.S;
    return BusRead(Cpu.S);
}

// Reads low byte first at the address itself, where Operand16 starts one past the opcode.
uint16_t Word(const uint8_t* as, uint32_t address) {
    return static_cast<uint16_t>(as[address] | as[address + 1] << 8);
}

} // namespace

// Each handler is a shape given the handler's base cycles.
#define HANDLER(name, ...) \
    void name(uint8_t* as, uint32_t a) { __VA_ARGS__(as, a, CyclesOf(#name)); }

// Modes in the order #, zp, zp,X, abs, abs,X, abs,Y, (zp,X), (zp),Y.
#define READ_GROUP(Name, Op)                       \
    HANDLER(Name##Imm, Read<Immediate, Op>)        \
    HANDLER(Name##Zp, Read<ZeroPage, Op>)          \
    HANDLER(Name##ZpX, Read<ZeroPageX, Op>)        \
    HANDLER(Name##Abs, Read<Absolute, Op>)         \
    HANDLER(Name##AbsX, Read<AbsoluteX, Op>)       \
    HANDLER(Name##AbsY, Read<AbsoluteY, Op>)       \
    HANDLER(Name##IndX, Read<IndexedIndirect, Op>) \
    HANDLER(Name##IndY, Read<IndirectIndexed, Op>)

// Each line defines eight handlers, LdaImm to LdaIndY here. Every generated name needs a row in
// the opcode list, or CyclesOf fails to compile.
READ_GROUP(Lda, Lda)
READ_GROUP(And, And)
READ_GROUP(Ora, Ora)
READ_GROUP(Eor, Eor)
READ_GROUP(Adc, AddWithCarry)
READ_GROUP(Sbc, SubtractWithBorrow)
READ_GROUP(Cmp, Cmp)

HANDLER(LdxImm, Read<Immediate, Ldx>)
HANDLER(LdxZp, Read<ZeroPage, Ldx>)
HANDLER(LdxZpY, Read<ZeroPageY, Ldx>)
HANDLER(LdxAbs, Read<Absolute, Ldx>)
HANDLER(LdxAbsY, Read<AbsoluteY, Ldx>)
HANDLER(LdyImm, Read<Immediate, Ldy>)
HANDLER(LdyZp, Read<ZeroPage, Ldy>)
HANDLER(LdyZpX, Read<ZeroPageX, Ldy>)
HANDLER(LdyAbs, Read<Absolute, Ldy>)
HANDLER(LdyAbsX, Read<AbsoluteX, Ldy>)
HANDLER(CpxImm, Read<Immediate, Cpx>)
HANDLER(CpxZp, Read<ZeroPage, Cpx>)
HANDLER(CpxAbs, Read<Absolute, Cpx>)
HANDLER(CpyImm, Read<Immediate, Cpy>)
HANDLER(CpyZp, Read<ZeroPage, Cpy>)
HANDLER(CpyAbs, Read<Absolute, Cpy>)
HANDLER(BitZp, Read<ZeroPage, Bit>)
HANDLER(BitAbs, Read<Absolute, Bit>)

HANDLER(StaZp, Store<ZeroPage, RegisterA>)
HANDLER(StaZpX, Store<ZeroPageX, RegisterA>)
HANDLER(StaAbs, Store<Absolute, RegisterA>)
HANDLER(StaAbsX, Store<AbsoluteX, RegisterA>)
HANDLER(StaAbsY, Store<AbsoluteY, RegisterA>)
HANDLER(StaIndX, Store<IndexedIndirect, RegisterA>)
HANDLER(StaIndY, Store<IndirectIndexed, RegisterA>)
HANDLER(StxZp, Store<ZeroPage, RegisterX>)
HANDLER(StxZpY, Store<ZeroPageY, RegisterX>)
HANDLER(StxAbs, Store<Absolute, RegisterX>)
HANDLER(StyZp, Store<ZeroPage, RegisterY>)
HANDLER(StyZpX, Store<ZeroPageX, RegisterY>)
HANDLER(StyAbs, Store<Absolute, RegisterY>)

// Modes in the order zp, zp,X, abs, abs,X; N and Z come from the new byte.
#define MEMORY_GROUP(Name, Modify)                                 \
    HANDLER(Name##Zp, ReadModifyWrite<ZeroPage, Modify, SetNZ>)    \
    HANDLER(Name##ZpX, ReadModifyWrite<ZeroPageX, Modify, SetNZ>)  \
    HANDLER(Name##Abs, ReadModifyWrite<Absolute, Modify, SetNZ>)   \
    HANDLER(Name##AbsX, ReadModifyWrite<AbsoluteX, Modify, SetNZ>)

MEMORY_GROUP(Inc, Increment)
MEMORY_GROUP(Dec, Decrement)
MEMORY_GROUP(Asl, ShiftLeft)
MEMORY_GROUP(Lsr, ShiftRight)
MEMORY_GROUP(Rol, RotateLeft)
MEMORY_GROUP(Ror, RotateRight)
HANDLER(AslAcc, Accumulator<ShiftLeft>)
HANDLER(LsrAcc, Accumulator<ShiftRight>)
HANDLER(RolAcc, Accumulator<RotateLeft>)
HANDLER(RorAcc, Accumulator<RotateRight>)

HANDLER(Tax, Implied<TransferAX>)
HANDLER(Tay, Implied<TransferAY>)
HANDLER(Txa, Implied<TransferXA>)
HANDLER(Tya, Implied<TransferYA>)
HANDLER(Tsx, Implied<TransferSX>)
HANDLER(Txs, Implied<TransferXS>)
HANDLER(Inx, Implied<IncrementX>)
HANDLER(Iny, Implied<IncrementY>)
HANDLER(Dex, Implied<DecrementX>)
HANDLER(Dey, Implied<DecrementY>)

HANDLER(Clc, Implied<ChangeFlag<FlagC, 0>>)
HANDLER(Sec, Implied<ChangeFlag<0, FlagC>>)
HANDLER(Cli, Implied<ChangeFlag<FlagI, 0>>)
HANDLER(Sei, Implied<ChangeFlag<0, FlagI>>)
HANDLER(Clv, Implied<ChangeFlag<FlagV, 0>>)
HANDLER(Cld, Implied<ChangeFlag<FlagD, 0>>)
HANDLER(Sed, Implied<ChangeFlag<0, FlagD>>)

HANDLER(Bpl, Branch<FlagN, false>)
HANDLER(Bmi, Branch<FlagN, true>)
HANDLER(Bvc, Branch<FlagV, false>)
HANDLER(Bvs, Branch<FlagV, true>)
HANDLER(Bcc, Branch<FlagC, false>)
HANDLER(Bcs, Branch<FlagC, true>)
HANDLER(Bne, Branch<FlagZ, false>)
HANDLER(Beq, Branch<FlagZ, true>)

HANDLER(Nop, Skip<1>)

#undef MEMORY_GROUP
#undef READ_GROUP
#undef HANDLER

void Pha(uint8_t*, uint32_t) {
    Begin(CyclesOf("Pha"), 1);
    Push(Cpu.A);
}

// P is pushed exactly as stored: bits 4 and 5 are not forced.
void Php(uint8_t*, uint32_t) {
    Begin(CyclesOf("Php"), 1);
    Push(Cpu.P);
}

void Pla(uint8_t*, uint32_t) {
    Begin(CyclesOf("Pla"), 1);
    SetNZ(Cpu.A = Pull());
}

void Plp(uint8_t*, uint32_t) {
    Begin(CyclesOf("Plp"), 1);
    Cpu.P = Pull();
}

void JmpAbs(uint8_t* as, uint32_t a) {
    Cpu.InstructionCycles = CyclesOf("JmpAbs");
    // Only 13 address bits are kept: an operand of 0xF000 sets PC to 0x1000.
    Cpu.PC = Operand16(as, a) & 0x1FFF;
}

// The pointer is read from the image; its high byte comes from the start of the same page when
// the low byte sits at the end of one.
void JmpInd(uint8_t* as, uint32_t a) {
    Cpu.InstructionCycles = CyclesOf("JmpInd");
    const uint32_t p = Operand16(as, a) & 0x1FFF;
    const uint32_t lo = as[p];
    // With p = 0x10FF the low byte comes from 0x10FF and the high byte from 0x1000, not 0x1100.
    const uint32_t hi = as[(p & 0x1F00) + ((p + 1) & 0xFF)];
    Cpu.PC = static_cast<uint16_t>((hi << 8 | lo) & 0x1FFF);
}

// JSR, RTS and RTI move their stack bytes straight in the image, without bus side effects.
void Jsr(uint8_t* as, uint32_t a) {
    Cpu.InstructionCycles = CyclesOf("Jsr");
    // The operand is read before the stack writes, which could overwrite it when the code runs
    // from RAM.
    Cpu.PC = Operand16(as, a) & 0x1FFF;
    // This is the address of the last byte of the JSR, and Rts adds the missing 1. A JSR at 0x1000
    // with S = 0xFF stores 0x10 at 0xFF and 0x02 at 0xFE, leaving S = 0xFD; Rts then resumes at
    // 0x1003.
    const uint32_t r = a + 2;
    as[Cpu.S] = static_cast<uint8_t>(r >> 8);
    as[(Cpu.S - 1) & 0xFF] = static_cast<uint8_t>(r);
    Cpu.S = static_cast<uint8_t>(Cpu.S - 2);
}

void Rts(uint8_t* as, uint32_t) {
    Cpu.InstructionCycles = CyclesOf("Rts");
    const uint32_t lo = as[(Cpu.S + 1) & 0xFF];
    const uint32_t hi = as[(Cpu.S + 2) & 0xFF];
    Cpu.S = static_cast<uint8_t>(Cpu.S + 2);
    // The mask comes after the addition, so a stored 0x1FFF continues at 0x0000.
    Cpu.PC = static_cast<uint16_t>(((hi << 8 | lo) + 1) & 0x1FFF);
}

void Rti(uint8_t* as, uint32_t) {
    Cpu.InstructionCycles = CyclesOf("Rti");
    // P lies lowest, then the low and high bytes of PC, the reverse of the order in which Brk
    // pushes them. The address is used as stored, without the 1 that Rts adds.
    Cpu.P = as[(Cpu.S + 1) & 0xFF];
    const uint32_t lo = as[(Cpu.S + 2) & 0xFF];
    const uint32_t hi = as[(Cpu.S + 3) & 0xFF];
    Cpu.S = static_cast<uint8_t>(Cpu.S + 3);
    Cpu.PC = static_cast<uint16_t>((hi << 8 | lo) & 0x1FFF);
}

// BRK pushes through the bus, then sets B in P itself; I is left as it was.
void Brk(uint8_t* as, uint32_t a) {
    Cpu.InstructionCycles = CyclesOf("Brk");
    // The return address skips the byte after the opcode: a BRK at 0x1000 returns to 0x1002.
    const uint32_t r = a + 2;
    Push(static_cast<uint8_t>(r >> 8));
    Push(static_cast<uint8_t>(r));
    Push(Cpu.P);
    Cpu.P |= FlagB;
    // The vector is read straight from the image, not through the bus.
    Cpu.PC = Word(as, BreakVector) & 0x1FFF;
}
