// Frame driver: up to 299 lines into the display surface, ending at VSYNC or a jam.
#pragma once

#include "internal/boundary.h"

#include <cstdint>
#include <span>

#include "core/machine.h"
#include "tenbrook/timing.h"

// Lines of a frame that no VSYNC write cuts short; LineCounter counts them down from here.
inline constexpr int32_t FrameLines = Timing::MostFrameLines;

// Rows of the surface the frames are drawn into: a frame's n-th line (from 1) goes into visual
// row n - 1, so the bottom row is never drawn.
inline constexpr int32_t SurfaceRows = FrameLines + 1;

// rowTable[k] addresses visual row 299 - k of a 320 x 300 surface of palette indices.
RunStatus RunFrame(uint8_t* as, uint8_t* const* rowTable);

// One flag per surface row from the top (SurfaceRows of them), for the last RunFrame: 1 where it
// wrote bytes that the row did not hold, 0 elsewhere (rows it did not reach included).
std::span<const uint8_t> RowsChangedByLastFrame();

// What RunFrame draws each line with: RenderScanline, unless a test puts in its place a routine
// that also checks it against a second renderer (nullptr puts RenderScanline back).
using LineRenderer = RunStatus (*)();
void UseLineRendererForTesting(LineRenderer renderLine);

// What the frame driver does after each line it drew: a processor halted by WSYNC sleeps to the
// line end and starts the next line at cycle 0; otherwise the cycles past the line end carry
// over. For measurements of single lines (emulation/measure.h).
void EndLine();

// The emulation's part of starting a run: ResetMachine, InitAudio(AudioClockHz,
// OutputSampleRate), and the instruction trace cleared (all of TraceBytes and TraceIndex).
void StartEmulationRun();

// Lines that the last RunFrame copied into the surface (inline: the runners ask every frame).
inline int32_t LinesInLastFrame() { return FrameLines - Machine.LineCounter; }
