/*
 * Puts the emulated machine into a known state and drives it in small pieces, single instructions
 * or single lines, so that each can be measured alone. All routines work on the one global
 * machine, so a program or a line is set up first, then run, and its pixels are read from the
 * shared line buffer before another line is drawn.
 */
#include "tenbrook/measure.h"

#include <cstring>

#include "bus/bus.h"
#include "bus/register_addresses.h"
#include "bus/riot.h"
#include "core/execution.h"
#include "core/machine.h"
#include "tia/video/frame.h"
#include "tia/video/renderer.h"

namespace Measure {

void LoadProgram(std::span<const uint8_t> code) {
    constexpr uint16_t ProgramStart = 0xF000;
    ClearMachineForTesting();
    std::memcpy(AddressSpace + CartridgeWindowBase, code.data(), code.size());
    // Low byte first: 0xF000 is stored as 0x00, then 0xF0. Written after the copy, so it wins over
    // program bytes there.
    AddressSpace[ResetVector] = static_cast<uint8_t>(ProgramStart & 0xFF);
    AddressSpace[ResetVector + 1] = static_cast<uint8_t>(ProgramStart >> 8);
    ResetMachine(AddressSpace);
}

void RunInstructions(int count) {
    for (int i = 0; i < count; ++i) {
        ExecuteInstruction(AddressSpace);
        AdvanceTimer(Machine.Cpu.InstructionCycles);
    }
    Machine.CyclesInLine = 0;
}

void SetUpLine(std::span<const uint8_t> code, std::span<const TiaWrite> writes) {
    LoadProgram(code);
    for (const TiaWrite& write : writes) {
        // The write handlers take the beam position from the line's cycles, those of the
        // instruction that makes the write included.
        Machine.CyclesInLine = write.Cycle;
        // Zero, so that write.Cycle alone places the beam.
        Machine.Cpu.InstructionCycles = 0;
        TiaWriteTable[write.Register](write.Value);
    }
    Machine.CyclesInLine = 0;
}

RunStatus RenderLine() {
    const RunStatus status = RenderScanline();
    EndLine();
    return status;
}

std::span<const uint8_t> LinePixels() { return {LineBuffer, VisiblePixels}; }

} // namespace Measure
