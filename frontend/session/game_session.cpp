#include "frontend/session/game_session.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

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

GameSession::GameSession(const SessionPorts& ports, InputSource& live)
    : Ports(ports), Live(live), Display(ports.Windows, ports.Events, ports.Sound),
      Time(ports.Windows, Display, DataFolder) {}

void GameSession::ShowIfAny(const char* message) {
    if (message) Ports.Windows.ShowMessage(message);
}

void GameSession::CreateSound() {
    const SoundCreated created = Ports.Sound.Create();
    SoundOutput = created.Ready ? 1 : 0;
    ShowIfAny(created.Message);
}

void GameSession::StartUp() {
    CreateSound();
    Ports.Sound.Idle(); // the device is known to work; no game runs yet
    ReadMuteSetting();
}

void GameSession::PrepareStart() { ShowIfAny(Ports.Sound.Create().Message); } // the run start makes the one it keeps

bool GameSession::StartGame(const GameStart& start) {
    if (!LoadGame(start)) return false;
    RunGame();
    return true;
}

bool GameSession::LoadGame(const GameStart& start) {
    const bool interrupting = Running();
    const std::filesystem::path previousDirectory = interrupting ? CurrentDirectory() : std::filesystem::path();
    const std::string previousCaption = Display.PlainCaption();

    ChangeDirectory(start.Directory);
    if (start.CaptionBeforeLoad) {
        Display.SetCaption(start.Caption);
        ShowCaption();
    }
    // Before the file is touched, also for a file that is then refused: silence, and no tick.
    Ports.Sound.Stop();
    Ports.Events.StopTimer1();
    if (const LoadResult loaded = Console::LoadFile(start.FileName.c_str()); !loaded.Loaded()) {
        Ports.Windows.ShowMessage(LoadFailureMessage(loaded.Outcome));
        if (interrupting) { // the running game goes on as if nothing had been tried
            ChangeDirectory(previousDirectory);
            Display.SetCaption(previousCaption);
        }
        ResumeInterruptedRun();
        return false;
    }
    Ports.Windows.ShowWindow();
    Ports.Windows.GameLoaded(start.Path);
    CartridgeFileName = std::filesystem::path(start.Path.empty() ? start.FileName : start.Path).filename().string();
    Display.SetCaption(start.Caption);
    ShowCaption();
    Ports.Windows.Stretch(); // the surface's current picture at once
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
        if (PendingNetplay)
            RunNetplayGame();
        else if (PausedFlag)
            WaitWhilePaused();
        else
            RunOneFrame();
    }
    ActiveRuns = 0;
    EndRun();
}

void GameSession::StartRun() {
    ++StartedRuns;
    CreateSound();
    Console::StartRun(); // the machine reset, the audio stream started, the trace cleared
    Live.StartRun();     // the reset console's switches and joysticks
    StopFlag = 0;
    Step.Start(Ports.Sound.Streams() ? FrameSamples::Stream : FrameSamples::LoopingBuffer);
    Time.StartRun(CartridgeFileName, RewindFrames, std::exchange(RecordFile, {}), std::exchange(ReplayFile, {}));
    Pacer.Start(Ports.Events.Now());
    EnableTimer1();
    PausedFlag = false;
    PlayIfAudible();
    ShowCaption();
    Ports.Windows.TakeFocus();
    Display.StartReports(ReportFps);
}

void GameSession::RunOneFrame() {
    // Fast-forward runs its frames back to back and shows the last; rewind and fast-forward are
    // silent (their sound was stopped as they began).
    ConsoleFrame frame;
    const int frames = Time.FramesPerStep();
    for (int i = 0; i < frames; ++i) {
        frame = Time.NextFrame(Step, Live, Ports.Windows.RowTable());
        NoteChangedRows(frame);
    }
    Display.CountFrames(frames);
    LastStatus = frame.Status;
    // Rows the frames left as they were need no stretching and no painting.
    Ports.Windows.StretchRows(ChangedRows);
    ChangedRows.fill(0);
    Ports.Windows.RepaintChanged();
    if (!Time.Silent()) ShowIfAny(Ports.Sound.Submit(frame.Samples));
    Ports.Pads.Poll();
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
    while (PausedFlag && StopFlag == 0 && !TakeoverPending && !PendingNetplay) Ports.Events.WaitForEvents();
    if (PausedFlag) return;
    Pacer.Start(Ports.Events.Now());
    PlayIfAudible();
}

void GameSession::EndRun() {
    Time.EndRun();
    Time.ReleaseHolds();
    Display.ClearNotes();
    PausedFlag = false;
    ShowCaption();
    Display.StopReports();
    Ports.Sound.Stop();
    Ports.Sound.Idle();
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
    if (SoundOutput && !MutedFlag && !PausedFlag && !Time.Silent()) Ports.Sound.Play();
}

void GameSession::ResumeInterruptedRun() {
    if (ActiveRuns == 0) { // a start given up with no game running
        Ports.Sound.Idle();
        return;
    }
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
    ShowLastingNote();
    ShowCaption();
}

// What goes on while it lasts: a pause, else what a held key does (rewind wins, as in the frames).
void GameSession::ShowLastingNote() {
    static const std::string fastForward = "Fast-forward " + std::to_string(FastForwardFactor) + "\u00d7";
    if (Net) {
        ShowNetplayNote(NetplayMicros());
        return;
    }
    if (PausedFlag)
        Display.Note("Paused", true);
    else if (Time.Rewinding())
        Display.Note("Rewind", true);
    else if (Time.FastForwarding())
        Display.Note(fastForward, true);
    else
        Display.Note("", true);
}

void GameSession::ToggleMute() {
    MutedFlag = !MutedFlag;
    Ports.Settings.WriteMuted(MutedFlag);
    if (MutedFlag)
        Ports.Sound.Stop();
    else if (ActiveRuns > 0)
        PlayIfAudible();
    if (ActiveRuns > 0) Display.Note(MutedFlag ? "Muted" : "Sound on");
    ShowCaption();
}

void GameSession::ReadMuteSetting() { MutedFlag = Ports.Settings.ReadMuted(); }

// The last frame's sound is not heard while the message is read; then the game goes on.
void GameSession::ShowFailureAndResume(const std::string& message) {
    if (message.empty()) return;
    Ports.Sound.Stop();
    Ports.Windows.ShowMessage(message.c_str());
    ResumeInterruptedRun();
}

void GameSession::SaveStateSlot() {
    if (ActiveRuns > 0) ShowFailureAndResume(Time.SaveStateSlot());
}

void GameSession::LoadStateSlot() {
    if (ActiveRuns == 0) return;
    if (Net) {
        Display.Note(NetplayRefusedNote(NetplayRefused::LoadState));
        return;
    }
    bool restored = false;
    ShowFailureAndResume(Time.LoadStateSlot(restored));
    if (restored && PausedFlag) ShowPreviewOfNextFrame();
}

// While paused no frame runs to show what changed: the picture the game goes on with is shown at
// once, drawn again by the first frame after the pause, to the same pixels.
void GameSession::ShowPreviewOfNextFrame() {
    NoteChangedRows(TimeControls::PreviewNextFrame(Step.LastInputs(), Ports.Windows.RowTable()));
    Ports.Windows.StretchRows(ChangedRows);
    ChangedRows.fill(0);
    Ports.Windows.RepaintChanged();
}

void GameSession::NextSlot() {
    if (ActiveRuns > 0) Time.NextSlot();
}

void GameSession::PreviousSlot() {
    if (ActiveRuns > 0) Time.PreviousSlot();
}

void GameSession::HoldRewind(bool held) {
    if (Net) {
        if (held) Display.Note(NetplayRefusedNote(NetplayRefused::Rewind));
        return;
    }
    if (ActiveRuns == 0 || !Time.HoldRewind(held)) return;
    if (held)
        Ports.Sound.Stop();
    else
        PlayIfAudible();
    ShowLastingNote();
}

void GameSession::HoldFastForward(bool held) {
    if (Net) {
        if (held) Display.Note(NetplayRefusedNote(NetplayRefused::FastForward));
        return;
    }
    if (ActiveRuns == 0 || !Time.HoldFastForward(held)) return;
    if (held)
        Ports.Sound.Stop();
    else
        PlayIfAudible();
    ShowLastingNote();
}

void GameSession::ShutDown() { Ports.Sound.Release(); }
