// The small interfaces through which the game session reaches the world outside it: the
// windows, the event loop and its timers, the sound output, the pads and the settings. ui/ and
// platform/ implement them with Qt and SDL, the tests with fakes (tests/session_fakes.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "frontend/session/frame_pacing.h"

// What a streaming sound output reports once a second: its queue, its underruns this run and
// the short stretches it dropped or repeated to hold its delay.
struct SoundStats {
    int QueuedMilliseconds = 0;
    uint32_t Underruns = 0;
    uint32_t Skips = 0;
};

// What making a sound output gave: whether it plays, and the message the user is to see (nullptr
// for none: an output may say why it is missing only once).
struct SoundCreated {
    bool Ready = false;
    const char* Message = nullptr;
};

// The sound output a run plays through. The session shows the messages it returns.
class SessionSound {
public:
    virtual ~SessionSound() = default;
    // Makes a new output in place of the old one.
    virtual SoundCreated Create() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // One frame's samples, two bytes a sample frame; the message of a failure, else nullptr.
    virtual const char* Submit(std::span<const uint8_t> samples) = 0;
    virtual void Release() = 0;
    // No game runs: the output lets its device go (after a stop's glide) until the next Create.
    virtual void Idle() {}
    // A stream takes from each frame the samples of the frame's own duration; otherwise every
    // frame gives the looping buffer's 270.
    virtual bool Streams() const { return false; }
    // The stream's figures for the report; false when the output has none.
    virtual bool Stats(SoundStats&) const { return false; }
};

// The game's window and what the session asks of the windows around it.
class SessionWindows {
public:
    virtual ~SessionWindows() = default;
    // The row table of the surface that frames are drawn into.
    virtual uint8_t* const* RowTable() = 0;
    // Stretches the whole surface onto the game's window (painted later).
    virtual void Stretch() = 0;
    // The same for only the surface rows flagged (one flag per row from the top, as in
    // ConsoleFrame::ChangedRows): the frames since the last stretch changed no other row.
    virtual void StretchRows(std::span<const uint8_t> changedRows) = 0;
    // Paints at once what the stretches changed.
    virtual void RepaintChanged() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    // A modal message with an OK button; returns once dismissed.
    virtual void ShowMessage(const char* text) = 0;
    // The game's window shown and active.
    virtual void ShowWindow() = 0;
    // Shown, active and holding the keyboard focus, also after the events already queued.
    virtual void TakeFocus() = 0;
    // The game's window out of full screen and hidden: the run has ended.
    virtual void Close() = 0;
    // A game was loaded from the file at this absolute path (for the recent list, screenshots).
    virtual void GameLoaded(const std::string& path) = 0;
    // A short note drawn over the game's picture, never into the surface: for about two seconds,
    // or while lasting until the next note; an empty text takes the note away.
    virtual void ShowNote(const std::string& /*text*/, bool /*lasting*/) {}
};

// The toolkit's event loop, its pacing timer Timer1 and the once-a-second report timer.
class SessionEvents {
public:
    virtual ~SessionEvents() = default;
    // Dispatches every event that is waiting, then returns.
    virtual void ProcessEvents() = 0;
    // Waits for at least one event and dispatches it; costs no CPU while waiting.
    virtual void WaitForEvents() = 0;
    virtual PacingClock::time_point Now() = 0;
    // Timer1 calls the session's Timer1Timer after interval, once or every interval.
    virtual void StartTimer1(std::chrono::milliseconds interval, bool singleShot) = 0;
    virtual void StopTimer1() = 0;
    virtual bool Timer1Active() const = 0;
    // The report timer calls the session's ReportTimerTimer once a second.
    virtual void StartReportTimer() = 0;
    virtual void StopReportTimer() = 0;
    virtual bool ReportTimerActive() const = 0;
    // A line of the frame-rate report (standard error).
    virtual void Report(const std::string& line) = 0;
};

// Gamepads, read once per frame of a run.
class SessionPads {
public:
    virtual ~SessionPads() = default;
    virtual void Poll() = 0;
};

// The settings the session keeps.
class SessionSettings {
public:
    virtual ~SessionSettings() = default;
    virtual bool ReadMuted() = 0;
    virtual void WriteMuted(bool muted) = 0;
};

struct SessionPorts {
    SessionWindows& Windows;
    SessionEvents& Events;
    SessionSound& Sound;
    SessionPads& Pads;
    SessionSettings& Settings;
};
