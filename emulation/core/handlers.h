// The opcode handlers, declared from the opcode list (a handler shared by several opcodes is
// declared once per opcode, which C++ allows), and the list's rows for looking a handler's base
// cycles up at compile time. Internal to core/: documented.cpp and undocumented.cpp define the
// handlers, opcode_table.cpp puts them in the OpcodeTable.
#pragma once

#include "internal/boundary.h"

#include <cstdint>
#include <string_view>

using OpcodeHandlerFunction = void(uint8_t* as, uint32_t a);

#define OPCODE(opcode, handler, cycles) OpcodeHandlerFunction handler;
#include "core/opcode_list.def"
#undef OPCODE

struct OpcodeRow {
    uint8_t Opcode;
    std::string_view Handler;
    uint8_t Cycles;
};

inline constexpr OpcodeRow OpcodeRows[] = {
#define OPCODE(opcode, handler, cycles) {opcode, #handler, cycles},
#include "core/opcode_list.def"
#undef OPCODE
};

// Not constexpr: CyclesOf reaching it, for a name without a row, fails to compile.
void HandlerNotInOpcodeList();

// The base cycles of the handler of this name; opcode_table.cpp checks that the opcodes sharing
// a handler agree on them. A handler gets its cycles as a constant this way, without writing its
// opcode or its cycle count a second time. Found by name: compilers differ on comparing function
// addresses at compile time.
consteval uint8_t CyclesOf(std::string_view handler) {
    for (const OpcodeRow& row : OpcodeRows)
        if (row.Handler == handler) return row.Cycles;
    HandlerNotInOpcodeList();
    return 0;
}
