// A second renderer of one line, written for clarity rather than speed: the pixel-by-pixel loop
// that the emulation's renderer (emulation/tia/video/renderer.cpp) must match exactly. The
// RendererReference tests run both on the same machine states and compare what they leave.
#pragma once

#include <cstdint>

#include "tenbrook/run_status.h"
#include "tia/video/beam.h"

namespace reference {

// The line's 160 palette indices as the reference drew them, and how many of them it drew: fewer
// than 160 when a frame end or a jam abandoned the line, which is then never shown (what the
// pixels past the beam hold is not compared).
extern uint8_t Line[VisiblePixels];
extern int32_t PixelsDrawn;

// One line from the machine as it stands, as RenderScanline draws it: the same status, pixels
// and machine afterwards. The blank part of the line runs the processor through the emulation's
// own RunHblankCpu and each instruction through ExecuteInstruction: what is restated here is
// where the processor runs within the visible line and what the pixels show.
RunStatus RenderLine();

} // namespace reference
