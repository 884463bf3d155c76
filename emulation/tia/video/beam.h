// The beam's clock within one line, shared by the renderer, the TIA registers and the frame
// driver: 68 colour clocks of horizontal blank, then 160 visible pixels of one clock each, and
// one CPU cycle every 3 colour clocks.
#pragma once

#include <cstdint>

inline constexpr int32_t HblankClocks = 68;
inline constexpr int32_t VisiblePixels = 160;
inline constexpr int32_t ClocksPerLine = HblankClocks + VisiblePixels;
inline constexpr int32_t ClocksPerCycle = 3;
inline constexpr int32_t CyclesPerLine = ClocksPerLine / ClocksPerCycle;
static_assert(ClocksPerLine == 228 && CyclesPerLine * ClocksPerCycle == ClocksPerLine);

// The visible pixel the beam is at when line cycle `cycle` ends; negative within the blank.
constexpr int32_t PixelAtCycleEnd(int32_t cycle) { return ClocksPerCycle * cycle - HblankClocks; }
