// Placeholder until the instruction sets land: every opcode jams.
#include "core/execution.h"

const OpcodeHandler OpcodeTable[256] = {
#define J8 Jam, Jam, Jam, Jam, Jam, Jam, Jam, Jam
    J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8,
    J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8, J8,
#undef J8
};
