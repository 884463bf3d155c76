#include "frontend/session/game_session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "bus/cartridge.h"
#include "tia/audio/sound_output.h"
#include "frontend/input/input_combiner.h"

namespace {

constexpr char PausedMark[] = " (paused)";
constexpr char MutedMark[] = " (muted)";

// A working directory to go back to; a failure to change it is ignored, as at every start.
std::filesystem::path CurrentDirectory() {
    std::error_code ignored;
    return std::filesystem::current_path(ignored);
}

void ChangeDirectory(const std::filesystem::path& directory) {
    std::error_code ignored;
    if (!directory.empty()) std::filesystem::current_path(directory, ignored);
}

} // namespace

bool LoopingBufferSound::Create() { return CreateSoundOutput(); }
void LoopingBufferSound::Play() { PlaySoundOutput(); }
void LoopingBufferSound::Stop() { StopSoundOutput(); }
void LoopingBufferSound::Submit(std::span<const uint8_t>) { SubmitSoundFrame(); } // the frame's buffer
void LoopingBufferSound::Release() {
    if (SoundDeviceExists()) ReleaseSoundDevice();
}

GameSession::GameSession(const SessionPorts& ports) : Ports(ports) {}

GameSession::~GameSession() {
    if (&CurrentHost() == this) SetHost(nullptr);
}

void GameSession::StartUp() {
    SoundOutput = Ports.Sound.Create() ? 1 : 0;
    ReadMuteSetting();
}

void GameSession::PrepareStart() { Ports.Sound.Create(); } // the run start makes the one it keeps

bool GameSession::StartGame(const GameStart& start) {
    const bool interrupting = Running();
    const std::filesystem::path previousDirectory = interrupting ? CurrentDirectory() : std::filesystem::path();
    const std::string previousCaption = Caption;

    ChangeDirectory(start.Directory);
    if (start.CaptionBeforeLoad) {
        Caption = start.Caption;
        ShowCaption();
    }
    if (LoadCartridge(start.FileName.c_str()) != 0) {
        if (interrupting) { // the running game goes on as if nothing had been tried
            ChangeDirectory(previousDirectory);
            Caption = previousCaption;
        }
        ResumeInterruptedRun();
        return false;
    }
    Ports.Windows.GameLoaded(start.Path);
    CartridgeFileName = std::filesystem::path(start.Path.empty() ? start.FileName : start.Path).filename().string();
    Caption = start.Caption;
    ShowCaption();
    Ports.Windows.Stretch(); // the surface's current picture at once
    RunGame();
    return true;
}

void GameSession::RunGame() {
    if (ActiveRuns > 0) {
        TakeoverPending = true;
        return;
    }
    ActiveRuns = 1;
    StartRun();
    while (StopFlag == 0 || TakeoverPending) {
        if (std::exchange(TakeoverPending, false)) StartRun();
        if (PausedFlag)
            WaitWhilePaused();
        else
            RunOneFrame();
    }
    ActiveRuns = 0;
    EndRun();
}

void GameSession::StartRun() {
    ++StartedRuns;
    SoundOutput = Ports.Sound.Create() ? 1 : 0;
    Console::StartRun(); // the machine reset, the audio stream started, the trace cleared
    ResetInputs();       // the reset console's switches and joysticks
    StopFlag = 0;
    StreamClock.Reset();
    StartTimeControls();
    Pacer.Start(Ports.Events.Now());
    EnableTimer1();
    PausedFlag = false;
    PlayIfAudible();
    ShowCaption();
    Ports.Windows.TakeFocus();
    StartReports();
}

void GameSession::RunOneFrame() {
    // Fast-forward runs its frames back to back and shows the last; rewind and fast-forward are
    // silent (their sound was stopped as they began).
    ConsoleFrame frame;
    if (RewindHeld) {
        frame = RewindOneFrame();
        NoteChangedRows(frame);
    } else {
        const int frames = FastForwardHeld ? FastForwardFactor : 1;
        for (int i = 0; i < frames; ++i) {
            frame = RunGivenFrame();
            NoteChangedRows(frame);
        }
        FramesSinceReport += frames - 1;
    }
    LastStatus = frame.Status;
    // Rows the frames left as they were need no stretching and no painting.
    Ports.Windows.StretchRows(ChangedRows);
    ChangedRows.fill(0);
    Ports.Windows.RepaintChanged();
    if (!RewindHeld && !FastForwardHeld) Ports.Sound.Submit(frame.Samples);
    Ports.Pads.Poll();
    ++FramesSinceReport;
    if (Pacing == PacingMode::Console) WaitForDeadline(frame.Lines);
    Ports.Events.ProcessEvents();
    // Blocking wait: a due tick is still handled at once, and an idle wait costs no CPU. A game
    // loaded meanwhile stopped the timer; its run start ends the wait, as does a pause.
    while (LastStatus == StatusFrameEnd && !TakeoverPending && !PausedFlag) Ports.Events.WaitForEvents();
}

// A row stays to be stretched when any of the frames since the last stretch changed it.
void GameSession::NoteChangedRows(const ConsoleFrame& frame) {
    const std::size_t rows = std::min(frame.ChangedRows.size(), ChangedRows.size());
    for (std::size_t row = 0; row < rows; ++row) ChangedRows[row] |= frame.ChangedRows[row];
}

// Console pacing: whatever the frame's status, it waits for its deadline with the wait mark 4.
void GameSession::WaitForDeadline(int32_t lines) {
    Pacer.FrameDone(lines, Ports.Events.Now());
    LastStatus = StatusFrameEnd;
    ArmTimer1ForDeadline();
}

// The picture stays and no frame runs until the pause ends, the run ends or another game starts.
void GameSession::WaitWhilePaused() {
    while (PausedFlag && StopFlag == 0 && !TakeoverPending) Ports.Events.WaitForEvents();
    if (PausedFlag) return;
    Pacer.Start(Ports.Events.Now());
    PlayIfAudible();
}

void GameSession::EndRun() {
    FinishRecording();
    RewindHeld = FastForwardHeld = false;
    Note("", true);
    Note("");
    PausedFlag = false;
    ShowCaption();
    Ports.Events.StopReportTimer();
    Ports.Sound.Stop();
    Ports.Windows.Close();
}

void GameSession::ArmTimer1ForDeadline() {
    const auto remaining = Pacer.Deadline() - Ports.Events.Now();
    const auto ms = std::max(std::chrono::ceil<std::chrono::milliseconds>(remaining), std::chrono::milliseconds(0));
    Ports.Events.StartTimer1(ms, true);
}

void GameSession::EnableTimer1() {
    if (Pacing == PacingMode::Console)
        ArmTimer1ForDeadline();
    else if (!Ports.Events.Timer1Active())
        Ports.Events.StartTimer1(Timer1Interval, false);
}

void GameSession::PlayIfAudible() {
    if (SoundOutput && !MutedFlag && !PausedFlag && !RewindHeld && !FastForwardHeld) Ports.Sound.Play();
}

void GameSession::ShowCaption() { Ports.Windows.SetCaption(MarkedCaption()); }

void GameSession::StartReports() {
    if (!ReportFps || Ports.Events.ReportTimerActive()) return;
    FramesSinceReport = 0;
    ReportSince = Ports.Events.Now();
    Ports.Events.StartReportTimer();
}

void GameSession::ReportTimerTimer() {
    const PacingClock::time_point now = Ports.Events.Now();
    const auto elapsed = std::max(now - ReportSince, PacingClock::duration(std::chrono::milliseconds(1)));
    const double seconds = std::chrono::duration<double>(elapsed).count();
    char line[32];
    std::snprintf(line, sizeof line, "fps=%.1f", FramesSinceReport / seconds);
    Ports.Events.Report(line);
    if (SoundStats stats; Ports.Sound.Stats(stats)) {
        char sound[64];
        std::snprintf(sound, sizeof sound, "sound queued_ms=%d underruns=%u", stats.QueuedMilliseconds, stats.Underruns);
        Ports.Events.Report(sound);
    }
    FramesSinceReport = 0;
    ReportSince = now;
}

void GameSession::ResumeInterruptedRun() {
    if (ActiveRuns == 0) return;
    EnableTimer1();
    PlayIfAudible();
    ShowCaption();
}

void GameSession::Timer1Timer() {
    if (LastStatus == StatusFrameEnd) LastStatus = StatusGoOn;
}

void GameSession::TogglePause() {
    if (ActiveRuns == 0) return;
    PausedFlag = !PausedFlag;
    if (PausedFlag) Ports.Sound.Stop(); // the resume in WaitWhilePaused plays it again
    Note(PausedFlag ? "Paused" : "", true);
    ShowCaption();
}

void GameSession::ToggleMute() {
    MutedFlag = !MutedFlag;
    Ports.Settings.WriteMuted(MutedFlag);
    if (MutedFlag)
        Ports.Sound.Stop();
    else if (ActiveRuns > 0)
        PlayIfAudible();
    if (ActiveRuns > 0) Note(MutedFlag ? "Muted" : "Sound on");
    ShowCaption();
}

void GameSession::ReadMuteSetting() { MutedFlag = Ports.Settings.ReadMuted(); }

std::string GameSession::MarkedCaption() const {
    std::string marked = Caption;
    if (ActiveRuns > 0 && PausedFlag) marked += PausedMark;
    if (ActiveRuns > 0 && MutedFlag) marked += MutedMark;
    return marked;
}

void GameSession::ShutDown() { Ports.Sound.Release(); }

void GameSession::ShowMessage(const char* text) { Ports.Windows.ShowMessage(text); }

void GameSession::StopSound() { Ports.Sound.Stop(); }

void GameSession::DisablePacingTimer() { Ports.Events.StopTimer1(); }

void GameSession::ShowDisplayWindow() { Ports.Windows.ShowWindow(); }
