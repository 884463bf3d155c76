// Dispatch, cycle accounting, the trace and the documented instruction set.
#include "tests/test_cpu_support.h"

namespace {

using namespace cpu_test;

// Instruction lengths by opcode, written from the 6502 opcode map: 0 for the JAMs (PC stays),
// -1 for JMP, JSR, RTS, RTI and BRK, which store a target instead.
constexpr int8_t ExpectedLength[256] = {
    -1, 2, 0, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3, // 0x
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // 1x
    -1, 2, 0, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3, // 2x
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // 3x
    -1, 2, 0, 2, 2, 2, 2, 2, 1, 2, 1, 2, -1, 3, 3, 3, // 4x
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // 5x
    -1, 2, 0, 2, 2, 2, 2, 2, 1, 2, 1, 2, -1, 3, 3, 3, // 6x
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // 7x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // 8x
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // 9x
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // Ax
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // Bx
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // Cx
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // Dx
    2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 3, 3, 3,  // Ex
    2, 2, 0, 2, 2, 2, 2, 2, 1, 3, 1, 3, 3, 3, 3, 3,  // Fx
};

// Base cycles by opcode (no page crossing, branch not taken), written from the NMOS 6502 opcode
// map with its undocumented opcodes; 0 for the JAMs. Each row's operations are noted above it.
constexpr uint8_t ExpectedBaseCycles[256] = {
    // BRK ORA(zp,X) JAM SLO(zp,X) NOPzp ORAzp ASLzp SLOzp PHP ORA# ASLA ANC# NOPabs ORAabs ASLabs SLOabs
    7, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,
    // BPL ORA(zp),Y JAM SLO(zp),Y NOPzp,X ORAzp,X ASLzp,X SLOzp,X CLC ORAabs,Y NOP SLOabs,Y
    // NOPabs,X ORAabs,X ASLabs,X SLOabs,X
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    // JSR AND(zp,X) JAM RLA(zp,X) BITzp ANDzp ROLzp RLAzp PLP AND# ROLA ANC# BITabs ANDabs ROLabs RLAabs
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,
    // BMI, then AND, RLA, ROL in the modes of row 1x; SEC
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    // RTI EOR(zp,X) JAM SRE(zp,X) NOPzp EORzp LSRzp SREzp PHA EOR# LSRA ALR# JMPabs EORabs LSRabs SREabs
    6, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,
    // BVC, then EOR, SRE, LSR in the modes of row 1x; CLI
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    // RTS ADC(zp,X) JAM RRA(zp,X) NOPzp ADCzp RORzp RRAzp PLA ADC# RORA ARR# JMP(ind) ADCabs RORabs RRAabs
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,
    // BVS, then ADC, RRA, ROR in the modes of row 1x; SEI
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    // NOP# STA(zp,X) NOP# SAX(zp,X) STYzp STAzp STXzp SAXzp DEY NOP# TXA ANE# STYabs STAabs STXabs SAXabs
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
    // BCC STA(zp),Y JAM SHA(zp),Y STYzp,X STAzp,X STXzp,Y SAXzp,Y TYA STAabs,Y TXS TASabs,Y
    // SHYabs,X STAabs,X SHXabs,Y SHAabs,Y: stores take their indexing cycle always
    2, 6, 0, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,
    // LDY# LDA(zp,X) LDX# LAX(zp,X) LDYzp LDAzp LDXzp LAXzp TAY LDA# TAX LXA# LDYabs LDAabs LDXabs LAXabs
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
    // BCS LDA(zp),Y JAM LAX(zp),Y LDYzp,X LDAzp,X LDXzp,Y LAXzp,Y CLV LDAabs,Y TSX LASabs,Y
    // LDYabs,X LDAabs,X LDXabs,Y LAXabs,Y
    2, 5, 0, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,
    // CPY# CMP(zp,X) NOP# DCP(zp,X) CPYzp CMPzp DECzp DCPzp INY CMP# DEX SBX# CPYabs CMPabs DECabs DCPabs
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
    // BNE, then CMP, DCP, DEC in the modes of row 1x; CLD
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
    // CPX# SBC(zp,X) NOP# ISC(zp,X) CPXzp SBCzp INCzp ISCzp INX SBC# NOP SBC# CPXabs SBCabs INCabs ISCabs
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
    // BEQ, then SBC, ISC, INC in the modes of row 1x; SED
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,
};

// Operands 0x80 0x00 with X = Y = 0 keep every access in RAM and cross no page; each branch
// is given the flag value that makes it fall through. The renderer predicts instruction ends
// from BaseCycleTable, so it is checked against the same expectations as the handlers.
TEST_F(CpuTest, EveryOpcodeAdvancesByItsLengthAndChargesItsBaseCycles) {
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << op);
        ClearMachineForTesting();
        Load({static_cast<uint8_t>(op), 0x80, 0x00});
        AddressSpace[0x80] = 0x90; // (zp,X) and (zp),Y pointer: 0x0090
        Machine.Cpu.S = 0xF0;
        if ((op & 0x1F) == 0x10) {
            static constexpr uint8_t BranchFlag[4] = {FlagN, FlagV, FlagC, FlagZ};
            const bool takenWhenSet = op & 0x20;
            Machine.Cpu.P = takenWhenSet ? 0 : BranchFlag[op >> 6];
        }
        const RunStatus status = Step();
        const int length = ExpectedLength[op];
        EXPECT_EQ(status, length == 0 ? StatusJammed : StatusGoOn);
        EXPECT_EQ(Machine.Cpu.InstructionCycles, ExpectedBaseCycles[op]);
        EXPECT_EQ(Machine.CyclesInLine, ExpectedBaseCycles[op]);
        EXPECT_EQ(BaseCycleTable[op], ExpectedBaseCycles[op]);
        if (length >= 0) {
            EXPECT_EQ(Machine.Cpu.PC, CodeStart + length);
        }
    }
}

TEST_F(CpuTest, OpcodesThatShareAHandler) {
    for (uint8_t op : {0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2})
        EXPECT_EQ(OpcodeTable[op], &Jam) << +op;
    EXPECT_EQ(OpcodeTable[0xEB], OpcodeTable[0xE9]);
    EXPECT_EQ(OpcodeTable[0x0B], OpcodeTable[0x2B]);
    const std::vector<std::vector<uint8_t>> nopGroups = {
        {0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA}, {0x80, 0x82, 0x89, 0xC2, 0xE2},
        {0x04, 0x44, 0x64}, {0x14, 0x34, 0x54, 0x74, 0xD4, 0xF4},
        {0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC}};
    for (const auto& group : nopGroups)
        for (uint8_t op : group) EXPECT_EQ(OpcodeTable[op], OpcodeTable[group[0]]) << +op;
}

// Operand 0x90 0x00, X = Y = 0 and RAM 0x90-0x91 = 0x90 0x00 make every addressing mode see
// M = 0x90 at address 0x90, so all opcodes of one operation must leave the same machine.
TEST_F(CpuTest, EveryModeOfAnOperationDoesTheSame) {
    const std::vector<std::vector<uint8_t>> operations = {
        {0x09, 0x05, 0x15, 0x0D, 0x1D, 0x19, 0x01, 0x11}, // ORA
        {0x29, 0x25, 0x35, 0x2D, 0x3D, 0x39, 0x21, 0x31}, // AND
        {0x49, 0x45, 0x55, 0x4D, 0x5D, 0x59, 0x41, 0x51}, // EOR
        {0x69, 0x65, 0x75, 0x6D, 0x7D, 0x79, 0x61, 0x71}, // ADC
        {0xE9, 0xEB, 0xE5, 0xF5, 0xED, 0xFD, 0xF9, 0xE1, 0xF1}, // SBC
        {0xC9, 0xC5, 0xD5, 0xCD, 0xDD, 0xD9, 0xC1, 0xD1}, // CMP
        {0xA9, 0xA5, 0xB5, 0xAD, 0xBD, 0xB9, 0xA1, 0xB1}, // LDA
        {0x85, 0x95, 0x8D, 0x9D, 0x99, 0x81, 0x91},       // STA
        {0xA2, 0xA6, 0xB6, 0xAE, 0xBE}, {0xA0, 0xA4, 0xB4, 0xAC, 0xBC}, // LDX, LDY
        {0x86, 0x96, 0x8E}, {0x84, 0x94, 0x8C},           // STX, STY
        {0xE0, 0xE4, 0xEC}, {0xC0, 0xC4, 0xCC}, {0x24, 0x2C}, // CPX, CPY, BIT
        {0xE6, 0xF6, 0xEE, 0xFE}, {0xC6, 0xD6, 0xCE, 0xDE}, // INC, DEC
        {0x06, 0x16, 0x0E, 0x1E}, {0x46, 0x56, 0x4E, 0x5E}, // ASL, LSR
        {0x26, 0x36, 0x2E, 0x3E}, {0x66, 0x76, 0x6E, 0x7E}, // ROL, ROR
        {0x03, 0x07, 0x0F, 0x13, 0x17, 0x1B, 0x1F},       // SLO
        {0x23, 0x27, 0x2F, 0x33, 0x37, 0x3B, 0x3F},       // RLA
        {0x43, 0x47, 0x4F, 0x53, 0x57, 0x5B, 0x5F},       // SRE
        {0x63, 0x67, 0x6F, 0x73, 0x77, 0x7B, 0x7F},       // RRA
        {0xC3, 0xC7, 0xCF, 0xD3, 0xD7, 0xDB, 0xDF},       // DCP
        {0xE3, 0xE7, 0xEF, 0xF3, 0xF7, 0xFB, 0xFF},       // ISC
        {0xA3, 0xA7, 0xAF, 0xB3, 0xB7, 0xBF},             // LAX
        {0x83, 0x87, 0x8F, 0x97},                         // SAX
    };
    for (const auto& opcodes : operations) {
        std::vector<uint8_t> first;
        for (uint8_t op : opcodes) {
            SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << +op);
            ClearMachineForTesting();
            Load({op, 0x90, 0x00});
            AddressSpace[0x90] = 0x90;
            SetRegisters({0x5A, 0, 0, 0x01, 0xF0});
            Step();
            const Registers r = GetRegisters();
            const std::vector<uint8_t> outcome = {r.a, r.x, r.y, r.p, r.s, AddressSpace[0x90]};
            if (first.empty())
                first = outcome;
            EXPECT_EQ(outcome, first);
        }
    }
}

TEST_F(CpuTest, JamStopsInPlaceAndIsTracedOnEveryAttempt) {
    Load({0x92, 0x11, 0x22, 0x33}, 0x1500);
    Machine.Cpu.A = 7;
    Machine.Cpu.P = 0x5A;
    for (uint32_t attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(Step(), StatusJammed);
        EXPECT_EQ(Machine.Cpu.PC, 0x1500);
        EXPECT_EQ(Machine.Cpu.InstructionCycles, 0u);
        EXPECT_EQ(Machine.TraceIndex, attempt);
        EXPECT_EQ(Machine.TraceBytes[attempt - 1], 0x33221192u);
    }
    EXPECT_EQ(Machine.CyclesInLine, 0);
    EXPECT_EQ(Machine.Cpu.A, 7);
    EXPECT_EQ(Machine.Cpu.P, 0x5A);
}

TEST_F(CpuTest, TraceSlotsAreReusedAfter256Instructions) {
    for (uint16_t i = 0; i < 256; ++i) Place({0xA9, static_cast<uint8_t>(i)}, CodeStart + 2 * i);
    Place({0xA2, 0x77, 0xEA, 0xEA}, CodeStart + 512);
    Machine.Cpu.PC = CodeStart;
    for (int i = 0; i < 257; ++i) Step();
    EXPECT_EQ(Machine.TraceIndex, 257u);
    EXPECT_EQ(Machine.TraceBytes[0], 0xEAEA77A2u); // the 257th instruction took slot 0
    EXPECT_EQ(Machine.TraceBytes[1], 0x02A901A9u);
    EXPECT_EQ(Machine.TraceBytes[255], 0x77A2FFA9u);
    EXPECT_EQ(Machine.Cpu.X, 0x77);
}

TEST_F(CpuTest, TraceReadsPastTheWindowIntoTheRomImage) {
    AddressSpace[0x1FFF] = 0xEA;
    RomImage[0] = 0x11; RomImage[1] = 0x22; RomImage[2] = 0x33;
    Machine.Cpu.PC = 0x3FFF; // fetched at PC AND 0x1FFF
    Step();
    EXPECT_EQ(Machine.TraceBytes[0], 0x332211EAu);
    EXPECT_EQ(Machine.Cpu.PC, 0x4000);
}

// CyclesInLine must follow the charged cycles, extra cycles included.
TEST_F(CpuTest, CyclesInLineGrowsByTheChargedCycles) {
    Load({0xBD, 0xF0, 0x10, // LDA 0x10F0,X crossing: 5
          0xD0, 0x10},      // BNE +0x10 taken into the next page: 4
         0x10F0);
    Place({0x91, 0x80}, 0x1105); // STA (0x80),Y: 6
    AddressSpace[0x80] = 0xF0; AddressSpace[0x81] = 0x10;
    AddressSpace[0x1100] = 0x01; // non-zero, so BNE is taken
    Machine.Cpu.X = 0x10; Machine.Cpu.Y = 0x20;
    Machine.CyclesInLine = 10;
    const uint32_t expected[] = {5, 4, 6};
    int32_t total = 10;
    for (uint32_t cycles : expected) {
        Step();
        total += static_cast<int32_t>(cycles);
        EXPECT_EQ(Machine.Cpu.InstructionCycles, cycles);
        EXPECT_EQ(Machine.CyclesInLine, total);
    }
    EXPECT_EQ(Machine.Cpu.PC, 0x1107);
}

TEST_F(CpuTest, ArithmeticAndCompare) {
    // name, code, before {A X Y P S}, memory, after, expected memory, cycles, length
    const Case cases[] = {
        {"decimal 09+01", {0x69, 0x01}, {0x09, 0, 0, 0x08}, {}, {0x10, 0, 0, 0x08}, {}, 2, 2},
        {"decimal 99+01", {0x69, 0x01}, {0x99, 0, 0, 0x08}, {}, {0x00, 0, 0, 0x89}, {}, 2, 2},
        {"decimal 50+50", {0x69, 0x50}, {0x50, 0, 0, 0x08}, {}, {0x00, 0, 0, 0xC9}, {}, 2, 2},
        {"decimal 58+46+C", {0x69, 0x46}, {0x58, 0, 0, 0x09}, {}, {0x05, 0, 0, 0xC9}, {}, 2, 2},
        {"decimal 00-01", {0xE9, 0x01}, {0x00, 0, 0, 0x09}, {}, {0x99, 0, 0, 0x88}, {}, 2, 2},
        {"decimal 10-05", {0xE9, 0x05}, {0x10, 0, 0, 0x09}, {}, {0x05, 0, 0, 0x09}, {}, 2, 2},
        {"decimal 46-12", {0xE9, 0x12}, {0x46, 0, 0, 0x09}, {}, {0x34, 0, 0, 0x09}, {}, 2, 2},
        {"binary 7F+01 keeps I", {0x69, 0x01}, {0x7F, 0, 0, 0x24}, {}, {0x80, 0, 0, 0xE4}, {}, 2, 2},
        {"binary FF+01", {0x69, 0x01}, {0xFF, 0, 0, 0x00}, {}, {0x00, 0, 0, 0x03}, {}, 2, 2},
        {"binary 00-01", {0xE9, 0x01}, {0x00, 0, 0, 0x01}, {}, {0xFF, 0, 0, 0x80}, {}, 2, 2},
        {"binary 80-01", {0xE9, 0x01}, {0x80, 0, 0, 0x01}, {}, {0x7F, 0, 0, 0x41}, {}, 2, 2},
        {"binary 05-03 borrow", {0xE9, 0x03}, {0x05, 0, 0, 0x00}, {}, {0x01, 0, 0, 0x01}, {}, 2, 2},
        {"ADC zp", {0x65, 0x90}, {0x10, 0, 0, 0x01}, {{0x90, 0x20}}, {0x31, 0, 0, 0x00}, {}, 3, 2},
        {"CMP equal", {0xC9, 0x42}, {0x42, 0, 0, 0x80}, {}, {0x42, 0, 0, 0x03}, {}, 2, 2},
        {"CMP below", {0xC9, 0x20}, {0x10, 0, 0, 0x03}, {}, {0x10, 0, 0, 0x80}, {}, 2, 2},
        {"CMP above", {0xC9, 0x01}, {0x90, 0, 0, 0x00}, {}, {0x90, 0, 0, 0x81}, {}, 2, 2},
        {"CPX abs", {0xEC, 0x90, 0x00}, {0, 0x05, 0, 0}, {{0x90, 0x05}}, {0, 0x05, 0, 0x03}, {}, 4, 3},
        {"CPY zp", {0xC4, 0x90}, {0, 0, 0x04, 0}, {{0x90, 0x05}}, {0, 0, 0x04, 0x80}, {}, 3, 2},
    };
    for (const Case& c : cases) RunCase(c);
}

TEST_F(CpuTest, LoadsStoresLogicAndShifts) {
    const Case cases[] = {
        {"LDA zp,X", {0xB5, 0x80}, {0, 0x05, 0}, {{0x85, 0x80}}, {0x80, 0x05, 0, 0x80}, {}, 4, 2},
        {"LDX zp,Y", {0xB6, 0x80}, {0, 0, 0x05}, {{0x85, 0x80}}, {0, 0x80, 0x05, 0x80}, {}, 4, 2},
        {"LDY abs,X", {0xBC, 0x80, 0x00}, {0, 0x01, 0}, {{0x81, 0x00}}, {0, 0x01, 0, 0x02}, {}, 4, 3},
        // Pointer bytes at 0xFF (RAM) and 0x00 (CXM0P, 0); the image byte 0x00 must not be used.
        {"LDA (zp,X) pointer wraps", {0xA1, 0xFE}, {0, 0x01, 0},
         {{0xFF, 0x90}, {0x90, 0x3C}, {0x00, 0x10}, {0x1090, 0x99}}, {0x3C, 0x01, 0, 0x00}, {}, 6, 2},
        {"STA zp,X", {0x95, 0xC0}, {0x77, 0xC5, 0}, {}, {0x77, 0xC5, 0}, {{0x85, 0x77}}, 4, 2},
        {"STX abs to RAM mirror", {0x8E, 0x80, 0x01}, {0, 0x12, 0}, {}, {0, 0x12, 0}, {{0x80, 0x12}, {0x180, 0}}, 4, 3},
        {"STA (zp),Y", {0x91, 0x80}, {0x44, 0, 0x10}, {{0x80, 0x80}, {0x81, 0x00}},
         {0x44, 0, 0x10}, {{0x90, 0x44}}, 6, 2},
        {"AND", {0x29, 0x0F}, {0xF0, 0, 0, 0x80}, {}, {0x00, 0, 0, 0x02}, {}, 2, 2},
        {"ORA", {0x09, 0x80}, {0x01, 0, 0, 0x02}, {}, {0x81, 0, 0, 0x80}, {}, 2, 2},
        {"EOR", {0x49, 0xFF}, {0xFF, 0, 0, 0x80}, {}, {0x00, 0, 0, 0x02}, {}, 2, 2},
        {"BIT copies N V, Z from AND", {0x24, 0x90}, {0x01, 0, 0, 0x01}, {{0x90, 0xC0}},
         {0x01, 0, 0, 0xC3}, {}, 3, 2},
        {"BIT clears N V", {0x2C, 0x90, 0x00}, {0x01, 0, 0, 0xC0}, {{0x90, 0x01}}, {0x01, 0, 0, 0x00}, {}, 4, 3},
        {"ASL A", {0x0A}, {0x81, 0, 0, 0x00}, {}, {0x02, 0, 0, 0x01}, {}, 2, 1},
        {"LSR zp", {0x46, 0x90}, {0, 0, 0, 0x80}, {{0x90, 0x01}}, {0, 0, 0, 0x03}, {{0x90, 0x00}}, 5, 2},
        {"ROL zp,X with carry", {0x36, 0x8F}, {0, 0x01, 0, 0x01}, {{0x90, 0x80}}, {0, 0x01, 0, 0x01},
         {{0x90, 0x01}}, 6, 2},
        {"ROR abs with carry", {0x6E, 0x90, 0x00}, {0, 0, 0, 0x01}, {{0x90, 0x02}}, {0, 0, 0, 0x80},
         {{0x90, 0x81}}, 6, 3},
        {"INC wraps to zero", {0xE6, 0x90}, {}, {{0x90, 0xFF}}, {0, 0, 0, 0x02}, {{0x90, 0x00}}, 5, 2},
        {"DEC abs,X", {0xDE, 0x80, 0x00}, {0, 0x10, 0}, {{0x90, 0x00}}, {0, 0x10, 0, 0x80}, {{0x90, 0xFF}}, 7, 3},
        {"TSX sets flags", {0xBA}, {0, 0, 0, 0, 0x80}, {}, {0, 0x80, 0, 0x80, 0x80}, {}, 2, 1},
        {"TXS leaves flags", {0x9A}, {0, 0x00, 0, 0x80, 0xFF}, {}, {0, 0, 0, 0x80, 0x00}, {}, 2, 1},
        {"TAY", {0xA8}, {0x00, 0, 0x05, 0x80}, {}, {0, 0, 0, 0x02}, {}, 2, 1},
        {"DEY", {0x88}, {0, 0, 0x00, 0}, {}, {0, 0, 0xFF, 0x80}, {}, 2, 1},
        {"INX", {0xE8}, {0, 0xFF, 0, 0}, {}, {0, 0x00, 0, 0x02}, {}, 2, 1},
        {"TXA", {0x8A}, {0x01, 0x80, 0}, {}, {0x80, 0x80, 0, 0x80}, {}, 2, 1},
        {"TYA", {0x98}, {0x01, 0, 0x00}, {}, {0x00, 0, 0, 0x02}, {}, 2, 1},
        {"CLC", {0x18}, {0, 0, 0, 0xFF}, {}, {0, 0, 0, 0xFE}, {}, 2, 1},
        {"CLI", {0x58}, {0, 0, 0, 0xFF}, {}, {0, 0, 0, 0xFB}, {}, 2, 1},
        {"SEC", {0x38}, {}, {}, {0, 0, 0, 0x01}, {}, 2, 1},
        {"SED", {0xF8}, {0, 0, 0, 0x01}, {}, {0, 0, 0, 0x09}, {}, 2, 1},
        {"SEI", {0x78}, {}, {}, {0, 0, 0, 0x04}, {}, 2, 1},
        {"CLV", {0xB8}, {0, 0, 0, 0xFF}, {}, {0, 0, 0, 0xBF}, {}, 2, 1},
        {"CLD", {0xD8}, {0, 0, 0, 0xFF}, {}, {0, 0, 0, 0xF7}, {}, 2, 1},
    };
    for (const Case& c : cases) RunCase(c);
}

TEST_F(CpuTest, BranchCyclesAndPageChanges) {
    struct Branch { uint16_t at; uint8_t offset; uint16_t target; uint32_t cycles; };
    const Branch cases[] = {
        {0x10F0, 0x0C, 0x10FE, 3},
        {0x10F0, 0x10, 0x1102, 4},
        {0x10F0, 0x80, 0x1072, 3},
        {0x10FD, 0xFF, 0x10FE, 3}, // next instruction at 0x10FF, same page
        {0x10FD, 0x01, 0x1100, 4},
    };
    for (const Branch& b : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << b.at << " +" << +b.offset);
        ClearMachineForTesting();
        Load({0xF0, b.offset}, b.at); // BEQ
        Machine.Cpu.P = 0x02;
        Step();
        EXPECT_EQ(Machine.Cpu.PC, b.target);
        EXPECT_EQ(Machine.Cpu.InstructionCycles, b.cycles);
    }
    ClearMachineForTesting();
    Load({0xF0, 0x10}, 0x10F0);
    Step(); // not taken
    EXPECT_EQ(Machine.Cpu.PC, 0x10F2);
    EXPECT_EQ(Machine.Cpu.InstructionCycles, 2u);
}

TEST_F(CpuTest, PageCrossingCycles) {
    struct Timing { const char* name; std::vector<uint8_t> code; uint8_t x, y; uint32_t cycles; };
    const Timing cases[] = {
        {"LDA abs,X crossing", {0xBD, 0xF0, 0x10}, 0x10, 0, 5},
        {"LDA abs,X same page", {0xBD, 0xF0, 0x10}, 0x0F, 0, 4},
        {"LDA abs,Y crossing", {0xB9, 0xF0, 0x10}, 0, 0x10, 5},
        {"STA abs,X crossing", {0x9D, 0xF0, 0x10}, 0x10, 0, 5},
        {"STA abs,X same page", {0x9D, 0xF0, 0x10}, 0x0F, 0, 5},
        {"ASL abs,X crossing", {0x1E, 0xF0, 0x10}, 0x10, 0, 7},
        {"ASL abs,X same page", {0x1E, 0xF0, 0x10}, 0x0F, 0, 7},
        {"LDA (zp),Y crossing", {0xB1, 0x80}, 0, 0x20, 6},
        {"LDA (zp),Y same page", {0xB1, 0x80}, 0, 0x0F, 5},
        {"STA (zp),Y crossing", {0x91, 0x80}, 0, 0x20, 6},
        {"STA (zp),Y same page", {0x91, 0x80}, 0, 0x0F, 6},
        {"LDA (zp,X) never", {0xA1, 0x70}, 0x10, 0, 6},
        {"LDX abs,Y crossing", {0xBE, 0xF0, 0x10}, 0, 0x10, 5},
        {"LDY abs,X crossing", {0xBC, 0xF0, 0x10}, 0x10, 0, 5},
        {"CMP abs,X crossing", {0xDD, 0xF0, 0x10}, 0x10, 0, 5},
        {"INC abs,X crossing", {0xFE, 0xF0, 0x10}, 0x10, 0, 7},
    };
    for (const Timing& t : cases) {
        SCOPED_TRACE(t.name);
        ClearMachineForTesting();
        for (size_t i = 0; i < t.code.size(); ++i) AddressSpace[0x1800 + i] = t.code[i];
        Machine.Cpu.PC = 0x1800;
        AddressSpace[0x80] = 0xF0; AddressSpace[0x81] = 0x10; // pointer 0x10F0
        Machine.Cpu.X = t.x; Machine.Cpu.Y = t.y;
        Step();
        EXPECT_EQ(Machine.Cpu.InstructionCycles, t.cycles);
    }
}

TEST_F(CpuTest, JsrAndRtsMoveTheReturnAddressInTheImage) {
    Load({0x20, 0x56, 0xF4}, 0x1234); // JSR 0xF456
    Place({0x60}, 0x1456);            // RTS
    Machine.Cpu.S = 0xFF;
    Step();
    EXPECT_EQ(AddressSpace[0xFF], 0x12);
    EXPECT_EQ(AddressSpace[0xFE], 0x36);
    EXPECT_EQ(Machine.Cpu.S, 0xFD);
    EXPECT_EQ(Machine.Cpu.PC, 0x1456);
    EXPECT_EQ(Machine.Cpu.InstructionCycles, 6u);
    Step();
    EXPECT_EQ(Machine.Cpu.PC, 0x1237);
    EXPECT_EQ(Machine.Cpu.S, 0xFF);
    EXPECT_EQ(Machine.Cpu.InstructionCycles, 6u);
}

TEST_F(CpuTest, JsrAndRtsBypassTheBusAndWrapTheStackPointer) {
    Machine.Cart.BankScheme = RecordingScheme;
    Load({0x20, 0x00, 0x15}, 0x1234);
    Machine.Cpu.S = 0x3F; // a bus write here would reach the cartridge scheme
    Step();
    EXPECT_EQ(AddressSpace[0x3F], 0x12);
    EXPECT_EQ(AddressSpace[0x3E], 0x36);
    EXPECT_TRUE(SchemeLog().empty());

    ClearMachineForTesting();
    Load({0x20, 0x00, 0x15}, 0x1234);
    Place({0x60}, 0x1500);
    Machine.Cpu.S = 0x00;
    Step();
    EXPECT_EQ(AddressSpace[0x00], 0x12);
    EXPECT_EQ(AddressSpace[0xFF], 0x36);
    EXPECT_EQ(Machine.Cpu.S, 0xFE);
    Step();
    EXPECT_EQ(Machine.Cpu.PC, 0x1237);
    EXPECT_EQ(Machine.Cpu.S, 0x00);
}

TEST_F(CpuTest, BrkPushesThroughTheBusThenSetsBAndRtiRestores) {
    Load({0x00, 0xEA}, 0x1234);
    AddressSpace[0x1FFE] = 0x00; AddressSpace[0x1FFF] = 0xF8; // BRK vector 0xF800
    Place({0x40}, 0x1800);                                  // RTI
    Machine.Cpu.S = 0xFF;
    Machine.Cpu.P = 0x00;
    Step();
    EXPECT_EQ(AddressSpace[0xFF], 0x12);
    EXPECT_EQ(AddressSpace[0xFE], 0x36);
    EXPECT_EQ(AddressSpace[0xFD], 0x00);
    EXPECT_EQ(Machine.Cpu.S, 0xFC);
    EXPECT_EQ(Machine.Cpu.P, 0x10); // B set after the push, I untouched
    EXPECT_EQ(Machine.Cpu.PC, 0x1800);
    EXPECT_EQ(Machine.Cpu.InstructionCycles, 7u);
    Step();
    EXPECT_EQ(Machine.Cpu.P, 0x00);
    EXPECT_EQ(Machine.Cpu.PC, 0x1236);
    EXPECT_EQ(Machine.Cpu.S, 0xFF);

    // With the stack at 0x3F..0x3D the first push reaches the cartridge scheme through the bus.
    ClearMachineForTesting();
    SchemeLog().clear();
    Machine.Cart.BankScheme = RecordingScheme;
    Load({0x00, 0xEA}, 0x1234);
    Machine.Cpu.S = 0x3F;
    Step();
    EXPECT_EQ(SchemeLog(), (std::vector<SchemeAccess>{{0x3F, 0x12}}));
}

TEST_F(CpuTest, StackPushesAndPullsKeepAllEightBits) {
    Load({0x08, 0x68, 0xA9, 0xFF, 0x48, 0x28,  // PHP PLA LDA #FF PHA PLP
          0xA9, 0x00, 0x48, 0x28});            // LDA #0 PHA PLP
    Machine.Cpu.S = 0xFF;
    Machine.Cpu.P = 0x00;
    Step();
    EXPECT_EQ(AddressSpace[0xFF], 0x00); // bits 4 and 5 not forced
    EXPECT_EQ(Machine.Cpu.S, 0xFE);
    Step();
    EXPECT_EQ(Machine.Cpu.A, 0x00);
    EXPECT_EQ(Machine.Cpu.P, 0x02);
    EXPECT_EQ(Machine.Cpu.S, 0xFF);
    Step();
    Step();
    Step();
    EXPECT_EQ(Machine.Cpu.P, 0xFF);
    EXPECT_EQ(Machine.Cpu.InstructionCycles, 4u);
    Step();
    Step();
    Step();
    EXPECT_EQ(Machine.Cpu.P, 0x00); // bits 4 and 5 pulled as they are
}

TEST_F(CpuTest, PushesBelowRamReachTiaAndCartridgeThroughTheBus) {
    Machine.Cart.BankScheme = RecordingScheme;
    Load({0x08, 0x08});
    Machine.Cpu.P = 0xA5;
    Machine.Cpu.S = 0x3F;
    Step(); // 0x3F: the cartridge scheme's TIA-side hot spot
    EXPECT_EQ(SchemeLog(), (std::vector<SchemeAccess>{{0x3F, 0xA5}}));
    EXPECT_EQ(AddressSpace[0x3F], 0x00);
    EXPECT_EQ(Machine.Cpu.S, 0x3E);
    Machine.Cpu.S = 0x1F;
    Step(); // 0x1F: ENABL, which keeps the byte in its image
    EXPECT_EQ(AddressSpace[0x1F], 0xA5);
    EXPECT_EQ(Machine.Cpu.S, 0x1E);
    EXPECT_EQ(SchemeLog().size(), 1u);
}

TEST_F(CpuTest, JumpsTakeTargetsAnd0x1FFF) {
    Load({0x6C, 0xFF, 0x10}, 0x1800); // JMP (0x10FF)
    AddressSpace[0x10FF] = 0x34;
    AddressSpace[0x1000] = 0xF2; // high byte from the start of the same page
    AddressSpace[0x1100] = 0x15;
    Step();
    EXPECT_EQ(Machine.Cpu.PC, 0x1234);
    EXPECT_EQ(Machine.Cpu.InstructionCycles, 5u);

    Load({0x4C, 0x00, 0xF0}, 0x1234); // JMP 0xF000
    Step();
    EXPECT_EQ(Machine.Cpu.PC, 0x1000);
    EXPECT_EQ(Machine.Cpu.InstructionCycles, 3u);
}

// The (zp),Y pointer bytes go through the zero-page bus: 0xFF is RAM, 0x00 the TIA's CXM0P.
TEST_F(CpuTest, IndirectPointerWrapsFromRamIntoTiaReads) {
    Load({0xB1, 0xFF});
    AddressSpace[0xFF] = 0x90;
    Machine.Tia.CollisionWord = 0x0001; // CXM0P reads 0x40
    AddressSpace[0x00] = 0x10;          // images that a direct read would wrongly use
    AddressSpace[0x100] = 0x10;
    AddressSpace[0x1090] = 0xA5;
    AddressSpace[0x90] = 0x5A; // 0x4090 decodes to RAM 0x90
    Step();
    EXPECT_EQ(Machine.Cpu.A, 0x5A);
    EXPECT_EQ(AddressSpace[0x30], 0x40); // the collision read left its copy
    EXPECT_EQ(Machine.Cpu.InstructionCycles, 5u);
}

TEST_F(CpuTest, ReadModifyWriteGoesThroughTheFullDecodeOnce) {
    Load({0xFE, 0x70, 0x01}); // INC 0x0170,X
    Machine.Cpu.X = 0x10;
    AddressSpace[0x80] = 0x41;
    Step();
    EXPECT_EQ(AddressSpace[0x80], 0x42); // 0x0180 mirrors RAM 0x80
    EXPECT_EQ(AddressSpace[0x180], 0x00);

    Machine.Cart.BankScheme = RecordingScheme;
    AddressSpace[0x1F08] = 0x10;
    Load({0xDE, 0x00, 0xFF}, 0x1100); // DEC 0xFF00,X
    Machine.Cpu.X = 0x08;
    Step();
    EXPECT_EQ(SchemeLog(), (std::vector<SchemeAccess>{{0x1F08, 0x10}, {0x1F08, 0x0F}}));
    EXPECT_EQ(Machine.Cpu.P & (FlagN | FlagZ), 0);
}

} // namespace
