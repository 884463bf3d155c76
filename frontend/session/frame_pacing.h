// Pacing by emulated time: real time follows the console's. A frame of L lines lasts
// L x 228 colour clocks of 3,579,545 Hz (262 lines: 16.69 ms). Toolkit-free, with the clock
// passed in, so the arithmetic is testable without waiting.
#pragma once

#include <chrono>
#include <cstdint>

#include "tenbrook/timing.h"

enum class PacingMode {
    Console, // every frame waits until its deadline on the console's time line (the default)
    Timer11ms, // a periodic 11 ms tick; only frames that end at VSYNC wait for it
};

using PacingClock = std::chrono::steady_clock;

inline constexpr int64_t ColourClockHz = Timing::ColourClockHz;
inline constexpr int64_t ColourClocksPerLine = Timing::ClocksPerLine;
// The lines a frame that runs no line counts for (Timing::FrameClocks).
inline constexpr int32_t EmptyFrameLines = Timing::OrdinaryFrameLines;
// Further behind than this (a stall, a modal dialog), the time line restarts from now instead of
// catching up in a burst.
inline constexpr int32_t MostFramesBehind = 3;

std::chrono::nanoseconds FrameDuration(int32_t lines);

class FramePacer {
public:
    // The run's time line starts now.
    void Start(PacingClock::time_point now);
    // Adds the frame just completed to the time line; returns the deadline it is shown until.
    PacingClock::time_point FrameDone(int32_t lines, PacingClock::time_point now);
    PacingClock::time_point Deadline() const { return Deadline_; }

private:
    PacingClock::time_point Deadline_{};
    int64_t Remainder_ = 0; // nanoseconds x ColourClockHz not yet added: the time line never drifts
};
