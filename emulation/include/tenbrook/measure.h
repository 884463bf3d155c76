// Entry points for measuring parts of the emulation on their own: the processor running a few
// bytes of machine code without a cartridge image, and the renderer drawing single lines without
// a frame around them. The benchmarks time these; the console's frames are measured through
// console.h.
#pragma once

#include <cstdint>
#include <span>

#include "tenbrook/run_status.h"

namespace Measure {

// Clears the whole machine, puts the code at the start of the 4 KB cartridge window (0xF000),
// points the reset vector at it and resets the machine, so that PC is at the code's first byte.
void LoadProgram(std::span<const uint8_t> code);

// Runs this many instructions, each followed by its cycles of the RIOT timer as in a frame,
// then puts the beam back to the start of a line so that the cycle count never grows without
// bound over many calls.
void RunInstructions(int count);

// A TIA register write as the store instruction ending at `cycle` of the line makes it.
struct TiaWrite {
    uint16_t Register;
    uint8_t Value;
    int32_t Cycle = 0;
};

// LoadProgram(code), then the writes in order, and the beam at the start of a line.
void SetUpLine(std::span<const uint8_t> code, std::span<const TiaWrite> writes);

// One line drawn with the processor interleaved, then ended as the frame driver ends it: a
// processor halted by WSYNC sleeps to the line end, otherwise the cycles past it carry over.
RunStatus RenderLine();

// The 160 palette indices of the line drawn last.
std::span<const uint8_t> LinePixels();

} // namespace Measure
