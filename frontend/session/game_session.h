// The game session: the run's state and rules, apart from any window toolkit. It starts games
// (one start path for the catalogue, File > Load, drops, File > Recent and the command line),
// runs the frame loop with its pacing, takes over when a game starts during a run, pauses and
// mutes. What is shown around the picture (run_display.h) and the time controls
// (time_controls.h) are its parts; it reaches the outside world only through its ports
// (ports.h), and takes each frame's inputs from an input source.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tenbrook/console.h"
#include "frontend/input/input_source.h"
#include "frontend/netplay/netplay_recording.h"
#include "frontend/netplay/netplay_session.h"
#include "frontend/session/frame_pacing.h"
#include "frontend/session/frame_step.h"
#include "frontend/session/netplay_rules.h"
#include "frontend/session/ports.h"
#include "frontend/session/rewind_ring.h"
#include "frontend/session/run_display.h"
#include "frontend/session/time_controls.h"

// What starts a game: where its file is and what its window is called.
struct GameStart {
    std::string Directory;   // becomes the working directory before the load
    std::string FileName;    // handed to the loader, relative to Directory
    std::string Caption;     // the game window's caption
    bool CaptionBeforeLoad = false; // File > Load names the window before it loads, the catalogue after
    std::string Path;        // the file's absolute path
};

// A game over the network: which side, the host's address for a joiner, the port.
struct NetplayRequest {
    NetplayRole Role = NetplayRole::Host;
    std::string Host;        // the joiner's host: a name or an address
    uint16_t Port = 23600;   // the host's port, listened on or joined
    uint8_t InputDelay = 1;  // 0 to 4, the host's counts for both
};

// Opens a netplay's transport: the host's listening on its port, the joiner's towards the host
// (whose address goes to peer); nullptr with the reason in error. UDP unless a test gives another.
using NetplayOpener =
    std::function<std::unique_ptr<Transport>(const NetplayRequest& request, NetAddress& peer, std::string& error)>;
std::unique_ptr<Transport> OpenUdpNetplay(const NetplayRequest& request, NetAddress& peer, std::string& error);

class GameSession {
public:
    static constexpr std::chrono::milliseconds Timer1Interval{11};
    static constexpr int FastForwardFactor = TimeControls::FastForwardFactor;

    // live: the keys and pads, whose inputs every run starts from the reset console's.
    GameSession(const SessionPorts& ports, InputSource& live);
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
    // The sound silent while a message is read; ResumeInterruptedRun plays it again.
    void StopSound() { Ports.Sound.Stop(); }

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
    std::string MarkedCaption() const { return Display.MarkedCaption(Running(), PausedFlag, MutedFlag); }

    // State slots 1 to 9 (F7, F8, F10, Shift+F10): each shows its note. A failed save and a
    // refused load show a message, and the game goes on as it was. Only during a run.
    void SaveStateSlot();
    void LoadStateSlot();
    void NextSlot();
    void PreviousSlot();
    int Slot() const { return Time.Slot(); }
    std::filesystem::path SlotPath(int slot) const { return Time.SlotPath(slot); }
    // Rewind and fast-forward last while their keys are held; the sound is silent meanwhile, and
    // the lasting note "Rewind" or "Fast-forward 8×" shows (a pause's "Paused" before either).
    void HoldRewind(bool held);
    void HoldFastForward(bool held);
    bool Rewinding() const { return Time.Rewinding(); }
    bool FastForwarding() const { return Time.FastForwarding(); }
    bool IsRecording() const { return Time.IsRecording(); }
    bool IsReplaying() const { return Time.IsReplaying(); }

    // Netplay (game_session_netplay.cpp). A start loads the game's file and plays it with the
    // other player, or (a host's start without a file, during a run) offers the game running now.
    // The run ends with the netplay game. False when the file was refused, as StartGame.
    NetplayOpener OpenNetplay = OpenUdpNetplay;
    bool StartNetplay(const GameStart* start, const NetplayRequest& request);
    bool Netplaying() const { return Net != nullptr; }
    // A console switch key pressed: on the joiner's side it does nothing, and says so once.
    void SwitchKeyPressed();
    // The netplay game's session while one runs, for its figures.
    const NetplaySession* Netplay() const { return Net.get(); }

    // The program ends: the sound output goes.
    void ShutDown();

private:
    bool LoadGame(const GameStart& start);
    void RunNetplayGame();
    void ShowNetplayFrame(const ConsoleFrame& frame);
    void ShowNetplayNote(uint64_t now);
    void FinishNetplay(uint64_t now);
    void ReportNetplay();
    uint64_t NetplayMicros();
    void RunGame();
    void StartRun();
    void RunOneFrame();
    void WaitForDeadline(int32_t lines);
    void WaitWhilePaused();
    void EndRun();
    void EnableTimer1();
    void ArmTimer1ForDeadline();
    void PlayIfAudible();
    void ShowCaption() { Display.ShowCaption(Running(), PausedFlag, MutedFlag); }
    void NoteChangedRows(const ConsoleFrame& frame);
    void ShowIfAny(const char* message);
    void CreateSound();
    void ShowFailureAndResume(const std::string& message);
    void ShowPreviewOfNextFrame();
    void ShowLastingNote();

    SessionPorts Ports;
    InputSource& Live;
    RunDisplay Display;
    TimeControls Time;
    FrameStep Step;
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
    std::string CartridgeFileName;

    std::optional<NetplayRequest> PendingNetplay; // the run goes on as this netplay game
    bool NetplayFromRunningGame = false;
    std::unique_ptr<Transport> NetLink;
    std::optional<RecordingSink> NetRecord; // with --record: the confirmed frames' inputs
    std::unique_ptr<NetplaySession> Net;
    NetplayRequest NetRequest;
    PacingClock::time_point NetEpoch{};
    std::string NetNote; // the lasting note shown
    SwitchNoteOnce SwitchNote;
    uint64_t ReportedBytesSent = 0, ReportedRerun = 0; // the netplay's figures at the last report
};
