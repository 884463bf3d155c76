// Fakes of the game session's ports (frontend/session/ports.h) for its tests: windows that record what they are asked,
// events on a clock of their own, pads and settings in memory.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "frontend/session/game_session.h"
#include "frontend/display/surface.h"

namespace session_fakes {

using std::chrono::milliseconds;

struct FakeWindows : SessionWindows {
    HeadlessSurface Surface;
    std::vector<std::string> Captions, Messages, Loaded;
    int Stretches = 0, Repaints = 0, Shows = 0, Focus = 0, Closes = 0;
    uint8_t* const* RowTable() override { return Surface.RowTable; }
    void Stretch() override {
        ++Stretches;
        KeepStretched();
    }
    // A display converts only the rows flagged: count the rows that changed since the stretch
    // before without a flag.
    void StretchRows(std::span<const uint8_t> changedRows) override {
        ++Stretches;
        for (std::size_t row = 0; row < SurfaceHeight; ++row) {
            const bool flagged = row < changedRows.size() && changedRows[row] != 0;
            FlaggedRows += flagged ? 1 : 0;
            if (!flagged && std::memcmp(Stretched[row], Surface.Pixels[row], SurfaceWidth) != 0) ++UnflaggedChanges;
        }
        KeepStretched();
    }
    void KeepStretched() { std::memcpy(Stretched, Surface.Pixels, sizeof Stretched); }
    uint8_t Stretched[SurfaceHeight][SurfaceWidth] = {}; // the surface as last stretched
    int FlaggedRows = 0, UnflaggedChanges = 0;
    void RepaintChanged() override { ++Repaints; }
    void SetCaption(const std::string& caption) override { Captions.push_back(caption); }
    void ShowMessage(const char* text) override { Messages.emplace_back(text); }
    void ShowWindow() override { ++Shows; }
    void TakeFocus() override { ++Focus; }
    void Close() override { ++Closes; }
    void GameLoaded(const std::string& path) override { Loaded.push_back(path); }
    std::vector<std::string> Notes; // each with " (lasting)" when it lasts
    void ShowNote(const std::string& text, bool lasting) override { Notes.push_back(text + (lasting ? " (lasting)" : "")); }
    std::string Note() const { return Notes.empty() ? std::string() : Notes.back(); }
    std::string Caption() const { return Captions.empty() ? std::string() : Captions.back(); }
    void Forget() {
        Captions.clear();
        Messages.clear();
        Loaded.clear();
        Stretches = Repaints = Shows = Focus = Closes = 0;
    }
};

struct FakePads : SessionPads {
    int Polls = 0;
    void Poll() override { ++Polls; }
};

struct FakeSettings : SessionSettings {
    bool Muted = false;
    int Writes = 0;
    bool ReadMuted() override { return Muted; }
    void WriteMuted(bool muted) override {
        Muted = muted;
        ++Writes;
    }
};

// Events on a clock of its own: a wait lets time pass to Timer1's next tick and delivers it.
// Script runs at every dispatch, as the handlers of window events would.
struct FakeEvents : SessionEvents {
    GameSession* Session = nullptr;
    std::function<void()> Script;
    PacingClock::time_point Clock{};
    bool Timer1On = false, Timer1Single = true;
    milliseconds Timer1Interval{0};
    PacingClock::time_point Timer1Due{};
    int Timer1Starts = 0, Ticks = 0;
    bool Reporting = false;
    std::vector<std::string> Reports;

    void ProcessEvents() override { Dispatch(); }
    void WaitForEvents() override {
        if (Timer1On) {
            Clock = std::max(Clock, Timer1Due);
            if (Timer1Single)
                Timer1On = false;
            else
                Timer1Due += Timer1Interval;
            ++Ticks;
            Session->Timer1Timer();
        } else {
            Clock += milliseconds(1);
        }
        Dispatch();
    }
    PacingClock::time_point Now() override { return Clock; }
    void StartTimer1(milliseconds interval, bool singleShot) override {
        Timer1On = true;
        Timer1Single = singleShot;
        Timer1Interval = interval;
        Timer1Due = Clock + interval;
        ++Timer1Starts;
    }
    void StopTimer1() override { Timer1On = false; }
    bool Timer1Active() const override { return Timer1On; }
    void StartReportTimer() override { Reporting = true; }
    void StopReportTimer() override { Reporting = false; }
    bool ReportTimerActive() const override { return Reporting; }
    void Report(const std::string& line) override { Reports.push_back(line); }

private:
    // A copy runs, so that a script may replace itself.
    void Dispatch() {
        if (const auto script = Script) script();
    }
};

} // namespace session_fakes
