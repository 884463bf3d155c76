// The beam's clock within one line, shared by the renderer, the TIA registers and the frame
// driver: 68 colour clocks of horizontal blank, then 160 visible pixels of one clock each, and
// one CPU cycle every 3 colour clocks.
#pragma once

#include "internal/boundary.h"

#include <cstdint>

#include "tenbrook/timing.h"

using Timing::ClocksPerCycle;
using Timing::ClocksPerLine;
using Timing::CyclesPerLine;
using Timing::HblankClocks;
using Timing::VisiblePixels;

// The visible pixel the beam is at when line cycle `cycle` ends; negative within the blank.
constexpr int32_t PixelAtCycleEnd(int32_t cycle) { return ClocksPerCycle * cycle - HblankClocks; }
