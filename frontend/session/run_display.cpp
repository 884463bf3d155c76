/*
 * Builds the marked caption and turns counted frames into a rate. Starting the reports and each
 * tick reset the frame count and the start time together, so a figure covers only the frames
 * counted since then.
 */
#include "frontend/session/run_display.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr char PausedMark[] = " (paused)";
constexpr char MutedMark[] = " (muted)";

} // namespace

std::string RunDisplay::MarkedCaption(bool running, bool paused, bool muted) const {
    std::string marked = Caption;
    if (running && paused) marked += PausedMark;
    if (running && muted) marked += MutedMark;
    return marked;
}

void RunDisplay::ShowCaption(bool running, bool paused, bool muted) {
    Windows.SetCaption(MarkedCaption(running, paused, muted));
}

void RunDisplay::ClearNotes() {
    Note("", true);
    Note("");
}

void RunDisplay::StartReports(bool reportFps) {
    // A timer already going keeps its count and start time, so a repeated call does not cut the
    // current interval short.
    if (!reportFps || Events.ReportTimerActive()) return;
    FramesSinceReport = 0;
    ReportSince = Events.Now();
    Events.StartReportTimer();
}

void RunDisplay::ReportTimerTimer() {
    const PacingClock::time_point now = Events.Now();
    // At least one millisecond, so the division below never meets zero. 60 frames in 1.002 seconds
    // give "fps=59.9".
    const auto elapsed = std::max(now - ReportSince, PacingClock::duration(std::chrono::milliseconds(1)));
    const double seconds = std::chrono::duration<double>(elapsed).count();
    char line[32];
    std::snprintf(line, sizeof line, "fps=%.1f", FramesSinceReport / seconds);
    Events.Report(line);
    if (SoundStats stats; Sound.Stats(stats)) {
        char sound[80];
        std::snprintf(sound, sizeof sound, "sound queued_ms=%d underruns=%u skips=%u", stats.QueuedMilliseconds, stats.Underruns,
                      stats.Skips);
        Events.Report(sound);
    }
    FramesSinceReport = 0;
    // The time read at the top, so the time spent reporting counts towards the next interval.
    ReportSince = now;
}
