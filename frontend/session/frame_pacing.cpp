/*
 * Turns emulated frame lengths into real deadlines, carrying what each division leaves over into
 * the next frame.
 */
#include "frontend/session/frame_pacing.h"

namespace {

constexpr int64_t NanosecondsPerSecond = 1'000'000'000;

} // namespace

std::chrono::nanoseconds FrameDuration(int32_t lines) {
    return std::chrono::nanoseconds(Timing::FrameClocks(lines) * NanosecondsPerSecond / ColourClockHz);
}

void FramePacer::Start(PacingClock::time_point now) {
    Deadline_ = now;
    Remainder_ = 0;
}

PacingClock::time_point FramePacer::FrameDone(int32_t lines, PacingClock::time_point now) {
    const int64_t scaled = Timing::FrameClocks(lines) * NanosecondsPerSecond + Remainder_;
    Deadline_ += std::chrono::nanoseconds(scaled / ColourClockHz);
    // From zero, 262 lines add 16,688,154 ns and carry 1,790,070; the next such frame adds
    // 16,688,155.
    Remainder_ = scaled % ColourClockHz;
    // The restart also drops the remainder, and the deadline returned is now.
    if (now - Deadline_ > MostFramesBehind * FrameDuration(EmptyFrameLines)) Start(now);
    return Deadline_;
}
