// Dispatch by opcode byte: rows are the high nibble, columns the low nibble.
#include "emulation/core/execution.h"
#include "emulation/core/handlers.h"

const OpcodeHandler OpcodeTable[256] = {
    // 0x
    Brk, OraIndX, Jam, SloIndX, NopZp, OraZp, AslZp, SloZp,
    Php, OraImm, AslAcc, Anc, NopAbs, OraAbs, AslAbs, SloAbs,
    // 1x
    Bpl, OraIndY, Jam, SloIndY, NopZpX, OraZpX, AslZpX, SloZpX,
    Clc, OraAbsY, NopImplied, SloAbsY, NopAbsX, OraAbsX, AslAbsX, SloAbsX,
    // 2x
    Jsr, AndIndX, Jam, RlaIndX, BitZp, AndZp, RolZp, RlaZp,
    Plp, AndImm, RolAcc, Anc, BitAbs, AndAbs, RolAbs, RlaAbs,
    // 3x
    Bmi, AndIndY, Jam, RlaIndY, NopZpX, AndZpX, RolZpX, RlaZpX,
    Sec, AndAbsY, NopImplied, RlaAbsY, NopAbsX, AndAbsX, RolAbsX, RlaAbsX,
    // 4x
    Rti, EorIndX, Jam, SreIndX, NopZp, EorZp, LsrZp, SreZp,
    Pha, EorImm, LsrAcc, Alr, JmpAbs, EorAbs, LsrAbs, SreAbs,
    // 5x
    Bvc, EorIndY, Jam, SreIndY, NopZpX, EorZpX, LsrZpX, SreZpX,
    Cli, EorAbsY, NopImplied, SreAbsY, NopAbsX, EorAbsX, LsrAbsX, SreAbsX,
    // 6x
    Rts, AdcIndX, Jam, RraIndX, NopZp, AdcZp, RorZp, RraZp,
    Pla, AdcImm, RorAcc, Arr, JmpInd, AdcAbs, RorAbs, RraAbs,
    // 7x
    Bvs, AdcIndY, Jam, RraIndY, NopZpX, AdcZpX, RorZpX, RraZpX,
    Sei, AdcAbsY, NopImplied, RraAbsY, NopAbsX, AdcAbsX, RorAbsX, RraAbsX,
    // 8x
    NopImm, StaIndX, NopImm, SaxIndX, StyZp, StaZp, StxZp, SaxZp,
    Dey, NopImm, Txa, Ane, StyAbs, StaAbs, StxAbs, SaxAbs,
    // 9x
    Bcc, StaIndY, Jam, ShaIndY, StyZpX, StaZpX, StxZpY, SaxZpY,
    Tya, StaAbsY, Txs, TasAbsY, ShyAbsX, StaAbsX, ShxAbsY, ShaAbsY,
    // Ax
    LdyImm, LdaIndX, LdxImm, LaxIndX, LdyZp, LdaZp, LdxZp, LaxZp,
    Tay, LdaImm, Tax, Lxa, LdyAbs, LdaAbs, LdxAbs, LaxAbs,
    // Bx
    Bcs, LdaIndY, Jam, LaxIndY, LdyZpX, LdaZpX, LdxZpY, LaxZpY,
    Clv, LdaAbsY, Tsx, LasAbsY, LdyAbsX, LdaAbsX, LdxAbsY, LaxAbsY,
    // Cx
    CpyImm, CmpIndX, NopImm, DcpIndX, CpyZp, CmpZp, DecZp, DcpZp,
    Iny, CmpImm, Dex, Sbx, CpyAbs, CmpAbs, DecAbs, DcpAbs,
    // Dx
    Bne, CmpIndY, Jam, DcpIndY, NopZpX, CmpZpX, DecZpX, DcpZpX,
    Cld, CmpAbsY, NopImplied, DcpAbsY, NopAbsX, CmpAbsX, DecAbsX, DcpAbsX,
    // Ex
    CpxImm, SbcIndX, NopImm, IscIndX, CpxZp, SbcZp, IncZp, IscZp,
    Inx, SbcImm, Nop, SbcImm, CpxAbs, SbcAbs, IncAbs, IscAbs,
    // Fx
    Beq, SbcIndY, Jam, IscIndY, NopZpX, SbcZpX, IncZpX, IscZpX,
    Sed, SbcAbsY, NopImplied, IscAbsY, NopAbsX, SbcAbsX, IncAbsX, IscAbsX,
};
