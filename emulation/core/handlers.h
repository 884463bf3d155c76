// The opcode handlers by name, for the OpcodeTable. Internal to core/.
#pragma once

#include <cstdint>

using OpcodeHandlerFunction = void(uint8_t* as, uint32_t a);

// Documented set (documented.cpp).
OpcodeHandlerFunction
    LdaImm, LdaZp, LdaZpX, LdaAbs, LdaAbsX, LdaAbsY, LdaIndX, LdaIndY,
    LdxImm, LdxZp, LdxZpY, LdxAbs, LdxAbsY,
    LdyImm, LdyZp, LdyZpX, LdyAbs, LdyAbsX,
    StaZp, StaZpX, StaAbs, StaAbsX, StaAbsY, StaIndX, StaIndY,
    StxZp, StxZpY, StxAbs,
    StyZp, StyZpX, StyAbs,
    Tax, Tay, Txa, Tya, Tsx, Txs,
    AndImm, AndZp, AndZpX, AndAbs, AndAbsX, AndAbsY, AndIndX, AndIndY,
    OraImm, OraZp, OraZpX, OraAbs, OraAbsX, OraAbsY, OraIndX, OraIndY,
    EorImm, EorZp, EorZpX, EorAbs, EorAbsX, EorAbsY, EorIndX, EorIndY,
    AdcImm, AdcZp, AdcZpX, AdcAbs, AdcAbsX, AdcAbsY, AdcIndX, AdcIndY,
    SbcImm, SbcZp, SbcZpX, SbcAbs, SbcAbsX, SbcAbsY, SbcIndX, SbcIndY,
    CmpImm, CmpZp, CmpZpX, CmpAbs, CmpAbsX, CmpAbsY, CmpIndX, CmpIndY,
    CpxImm, CpxZp, CpxAbs,
    CpyImm, CpyZp, CpyAbs,
    BitZp, BitAbs,
    IncZp, IncZpX, IncAbs, IncAbsX,
    DecZp, DecZpX, DecAbs, DecAbsX,
    Inx, Iny, Dex, Dey,
    AslAcc, AslZp, AslZpX, AslAbs, AslAbsX,
    LsrAcc, LsrZp, LsrZpX, LsrAbs, LsrAbsX,
    RolAcc, RolZp, RolZpX, RolAbs, RolAbsX,
    RorAcc, RorZp, RorZpX, RorAbs, RorAbsX,
    Bpl, Bmi, Bvc, Bvs, Bcc, Bcs, Bne, Beq,
    Clc, Sec, Cli, Sei, Clv, Cld, Sed,
    JmpAbs, JmpInd, Jsr, Rts, Rti, Brk,
    Pha, Php, Pla, Plp,
    Nop;

// Undocumented set (undocumented.cpp); SBC 0xEB is SbcImm and the JAMs are Jam.
OpcodeHandlerFunction
    SloIndX, SloZp, SloAbs, SloIndY, SloZpX, SloAbsY, SloAbsX,
    RlaIndX, RlaZp, RlaAbs, RlaIndY, RlaZpX, RlaAbsY, RlaAbsX,
    SreIndX, SreZp, SreAbs, SreIndY, SreZpX, SreAbsY, SreAbsX,
    RraIndX, RraZp, RraAbs, RraIndY, RraZpX, RraAbsY, RraAbsX,
    DcpIndX, DcpZp, DcpAbs, DcpIndY, DcpZpX, DcpAbsY, DcpAbsX,
    IscIndX, IscZp, IscAbs, IscIndY, IscZpX, IscAbsY, IscAbsX,
    LaxIndX, LaxZp, LaxAbs, LaxIndY, LaxZpY, LaxAbsY,
    LasAbsY,
    SaxIndX, SaxZp, SaxAbs, SaxZpY,
    ShaIndY, ShaAbsY, TasAbsY, ShyAbsX, ShxAbsY,
    Anc, Alr, Arr, Sbx, Ane, Lxa,
    NopImplied, NopImm, NopZp, NopZpX, NopAbs, NopAbsX;
