// The game session: the run's state and rules, apart from any window toolkit. It starts games
// (one start path for the catalogue, File > Load, drops, File > Recent and the command line),
// runs the frame loop with its pacing, takes over when a game starts during a run, pauses,
// mutes, reports frame rates and keeps the caption's marks. It reaches the outside world only
// through the small interfaces below, which ui/ implements with Qt and SDL and tests with fakes.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "tenbrook/console.h"
#include "core/host.h"
#include "frontend/session/frame_pacing.h"
#include "frontend/files/recording.h"
#include "frontend/session/rewind_ring.h"
#include "frontend/sound/sound_stream.h"
#include "frontend/files/state_file.h"

// What a streaming sound output reports once a second: its queue and its underruns this run.
struct SoundStats {
    int QueuedMilliseconds = 0;
    uint32_t Underruns = 0;
};

// The sound output a run plays through.
class SessionSound {
public:
    virtual ~SessionSound() = default;
    // Makes a new output in place of the old one; false (after its message) when there is none.
    virtual bool Create() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    // One frame's samples, two bytes a sample frame.
    virtual void Submit(std::span<const uint8_t> samples) = 0;
    virtual void Release() = 0;
    // A stream takes from each frame the samples of the frame's own duration; otherwise every
    // frame gives the looping buffer's 270.
    virtual bool Streams() const { return false; }
    // The stream's figures for the report; false when the output has none.
    virtual bool Stats(SoundStats&) const { return false; }
};

// The sound output of the console's looping buffer, overwritten every frame.
class LoopingBufferSound : public SessionSound {
public:
    bool Create() override;
    void Play() override;
    void Stop() override;
    void Submit(std::span<const uint8_t> samples) override;
    void Release() override;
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

// What starts a game: where its file is and what its window is called.
struct GameStart {
    std::string Directory;   // becomes the working directory before the load
    std::string FileName;    // handed to the loader, relative to Directory
    std::string Caption;     // the game window's caption
    bool CaptionBeforeLoad = false; // File > Load names the window before it loads, the catalogue after
    std::string Path;        // the file's absolute path
};

struct SessionPorts {
    SessionWindows& Windows;
    SessionEvents& Events;
    SessionSound& Sound;
    SessionPads& Pads;
    SessionSettings& Settings;
};

// The session is also the emulation's host (installed with SetHost by its owner): the loader's
// requests reach the ports.
class GameSession : public Host {
public:
    static constexpr std::chrono::milliseconds Timer1Interval{11};

    explicit GameSession(const SessionPorts& ports);
    ~GameSession() override;
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    PacingMode Pacing = PacingMode::Console;
    bool ReportFps = false; // "fps=N" once a second while a game runs
    // The run started next records its inputs into this file when it ends, or plays this file's
    // recording (the console's keys and pads then do nothing); empty for neither.
    std::string RecordFile;
    std::string ReplayFile;
    // Where the state folders are; empty: $XDG_DATA_HOME or ~/.local/share.
    std::filesystem::path DataFolder;
    // Frames the rewind keeps (60 seconds of the console's).
    std::size_t RewindFrames = RewindRing::DefaultFrames;
    // Frames run per frame of the console's time while fast-forwarding.
    static constexpr int FastForwardFactor = 8;

    // The program's start: the sound output and the mute setting.
    void StartUp();
    // The first step of every start (File > Load takes it before its dialog): a new sound output.
    void PrepareStart();
    // Loads the game and runs it; returns when its run ends, or at once when a run was already
    // going (the running loop takes the new game over). False when the file was refused: its
    // message was shown, and a game that was running goes on exactly as it was, with its caption
    // and working directory.
    bool StartGame(const GameStart& start);
    // A start given up before its load (a cancelled dialog): a running game goes on.
    void ResumeInterruptedRun();

    void RequestStop() { StopFlag = 1; }
    uint8_t StopRequested() const { return StopFlag; }
    bool Running() const { return ActiveRuns > 0; }
    uint64_t RunStarts() const { return StartedRuns; }
    RunStatus FrameStatus() const { return LastStatus; }
    bool SoundAvailable() const { return SoundOutput != 0; }

    // Timer ticks: Timer1's ends a frame's wait, the report timer's writes the report.
    void Timer1Timer();
    void ReportTimerTimer();

    // Pause: no frame runs and the sound is silent, the picture stays; only during a run.
    void TogglePause();
    bool Paused() const { return PausedFlag; }
    // Mute: the sound is silent while the game goes on; kept in the settings.
    void ToggleMute();
    bool Muted() const { return MutedFlag; }
    void ReadMuteSetting();
    // The caption with " (paused)" and " (muted)" as they apply.
    std::string MarkedCaption() const;

    // State slots 1 to 9 (F7, F8, F10, Shift+F10): each shows its note. A failed save and a
    // refused load show a message, and the game goes on as it was.
    void SaveStateSlot();
    void LoadStateSlot();
    void NextSlot();
    void PreviousSlot();
    int Slot() const { return CurrentSlot; }
    std::filesystem::path SlotPath(int slot) const;
    // Rewind and fast-forward last while their keys are held; the sound is silent meanwhile.
    void HoldRewind(bool held);
    void HoldFastForward(bool held);
    bool Rewinding() const { return RewindHeld; }
    bool FastForwarding() const { return FastForwardHeld; }
    bool IsRecording() const { return Recorder.has_value(); }
    bool IsReplaying() const { return Replayer != nullptr; }

    // The program ends: the sound output goes.
    void ShutDown();

    // Host
    void ShowMessage(const char* text) override;
    void StopSound() override;
    void DisablePacingTimer() override;
    void ShowDisplayWindow() override;

private:
    void RunGame();
    void StartRun();
    void RunOneFrame();
    void WaitForDeadline(int32_t lines);
    void WaitWhilePaused();
    void EndRun();
    void EnableTimer1();
    void ArmTimer1ForDeadline();
    void PlayIfAudible();
    void ShowCaption();
    void StartReports();
    void NoteChangedRows(const ConsoleFrame& frame);
    ConsoleFrame RunGivenFrame();
    ConsoleFrame RewindOneFrame();
    void StartTimeControls();
    void FinishRecording();
    void Note(const std::string& text, bool lasting = false);
    bool RefusedWhileRecordingOrReplaying(const char* what);

    SessionPorts Ports;
    uint8_t StopFlag = 0;
    uint8_t SoundOutput = 0;
    RunStatus LastStatus = StatusGoOn;
    int ActiveRuns = 0;
    bool TakeoverPending = false; // a game was loaded during the run: start it in this loop
    uint64_t StartedRuns = 0;
    FramePacer Pacer;
    // The surface rows that the frames run since the last stretch changed.
    std::array<uint8_t, Console::SurfaceHeight> ChangedRows{};
    bool PausedFlag = false;
    bool MutedFlag = false;
    std::string Caption;
    int FramesSinceReport = 0;
    PacingClock::time_point ReportSince{};
    // A stream takes the samples of each frame's own duration, the fraction carried.
    StreamSampleClock StreamClock;
    // Save states, rewind, fast-forward and recordings (game_session_time.cpp).
    int CurrentSlot = 1;
    std::string CartridgeFileName;
    CartridgeId Cartridge;
    std::unique_ptr<RewindRing> Ring;
    bool RewindHeld = false;
    bool FastForwardHeld = false;
    int32_t ShownLines = 0; // lines of the frame shown last, for the pacing while rewind holds still
    std::optional<Recording> Recorder;
    std::string RecorderFile;
    Recording Replayed;
    std::unique_ptr<RecordingPlayer> Replayer;
    uint32_t RunFrames = 0; // frames run since the run's start, the recording's frame numbers
};
