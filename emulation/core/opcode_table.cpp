// Dispatch by opcode byte, in the order of the opcode list.
#include <iterator>

#include "core/execution.h"
#include "core/handlers.h"

namespace {

// OpcodeTable and BaseCycleTable are filled in list order, so each row must sit at the position
// of its opcode.
constexpr bool EachOpcodeAtItsPosition() {
    for (unsigned i = 0; i < std::size(OpcodeRows); ++i)
        if (OpcodeRows[i].Opcode != i) return false;
    return true;
}
static_assert(std::size(OpcodeRows) == 256 && EachOpcodeAtItsPosition(),
              "the opcode list holds every opcode once, in opcode order");

// A shared handler charges one cycle count, CyclesOf, for all its opcodes.
consteval bool SharedHandlersAgreeOnCycles() {
    for (const OpcodeRow& row : OpcodeRows)
        if (CyclesOf(row.Handler) != row.Cycles) return false;
    return true;
}
static_assert(SharedHandlersAgreeOnCycles(), "opcodes that share a handler have the same cycles");

} // namespace

const OpcodeHandler OpcodeTable[256] = {
#define OPCODE(opcode, handler, cycles) handler,
#include "core/opcode_list.def"
#undef OPCODE
};
