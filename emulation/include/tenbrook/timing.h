// The console's timing, stated once for the emulation and every front end: the colour clock that
// drives the beam, the line and its parts, the CPU's share of it, the frame, and the audio
// clock with the output sample rate that the looping sound buffer is made for.
#pragma once

#include <cstdint>

namespace Timing {

inline constexpr int64_t ColourClockHz = 3'579'545;

// A line: 68 colour clocks of horizontal blank, then 160 visible pixels of one clock each.
inline constexpr int32_t HblankClocks = 68;
inline constexpr int32_t VisiblePixels = 160;
inline constexpr int32_t ClocksPerLine = HblankClocks + VisiblePixels;
// One CPU cycle every 3 colour clocks.
inline constexpr int32_t ClocksPerCycle = 3;
inline constexpr int32_t CyclesPerLine = ClocksPerLine / ClocksPerCycle;
static_assert(ClocksPerLine == 228 && CyclesPerLine == 76 && CyclesPerLine * ClocksPerCycle == ClocksPerLine);

// An ordinary frame's lines, and the most a frame runs when no VSYNC write ends it sooner.
inline constexpr int32_t OrdinaryFrameLines = 262;
inline constexpr int32_t MostFrameLines = 299;

// The TIA's audio clock, and the output the looping buffer plays: sample frames per second and
// per video frame.
inline constexpr int32_t AudioClockHz = 31'400;
inline constexpr int32_t SampleRate = 11'025;
inline constexpr int32_t SamplesPerFrame = 270;

// The colour clocks a frame of `lines` lines lasts. A frame that ran no line (a jammed CPU, or
// two VSYNCs in one line) lasts one ordinary frame, so that such a cartridge is paced like any
// other instead of spinning.
constexpr int64_t FrameClocks(int32_t lines) {
    return int64_t{lines > 0 ? lines : OrdinaryFrameLines} * ClocksPerLine;
}

} // namespace Timing
