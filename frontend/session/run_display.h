// What a run shows around the game's picture: the game window's caption with its " (paused)"
// and " (muted)" marks, the short notes over the picture, and the once-a-second report of the
// frame rate (and of a stream's queue) on standard error.
#pragma once

#include <string>
#include <utility>

#include "frontend/session/ports.h"

class RunDisplay {
public:
    RunDisplay(SessionWindows& windows, SessionEvents& events, const SessionSound& sound)
        : Windows(windows), Events(events), Sound(sound) {}

    // The game's caption without marks.
    void SetCaption(std::string caption) { Caption = std::move(caption); }
    const std::string& PlainCaption() const { return Caption; }
    // The caption with the marks that apply (a run's only), as shown.
    std::string MarkedCaption(bool running, bool paused, bool muted) const;
    void ShowCaption(bool running, bool paused, bool muted);

    // A note for about two seconds, or lasting until the next; an empty text takes it away.
    void Note(const std::string& text, bool lasting = false) { Windows.ShowNote(text, lasting); }
    // Both kinds of note taken away.
    void ClearNotes();

    // The report timer started for a run when reports are asked for and it is not going yet.
    void StartReports(bool reportFps);
    void StopReports() { Events.StopReportTimer(); }
    // Frames shown (or run, fast-forwarding) since the last report.
    void CountFrames(int frames) { FramesSinceReport += frames; }
    // The report timer's tick: "fps=N", then the stream's line when the output has figures.
    void ReportTimerTimer();

private:
    SessionWindows& Windows;
    SessionEvents& Events;
    const SessionSound& Sound;
    std::string Caption;
    int FramesSinceReport = 0;
    PacingClock::time_point ReportSince{};
};
