#include "ui/run_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "emulation/console.h"
#include "emulation/core/host.h"
#include "frontend/input_combiner.h"
#include "platform/sdl_gamepads.h"
#include "emulation/tia/audio/samples.h"
#include "emulation/tia/audio/sound_output.h"
#include "emulation/tia/video/frame.h"
#include "ui/display_window.h"
#include "ui/main_window.h"
#include "ui/settings.h"

uint8_t StopRequested = 0;
uint8_t SoundAvailable = 0;
RunStatus FrameStatus = StatusGoOn;
PacingMode Pacing = PacingMode::Console;
bool ReportFps = false;

namespace {

int ActiveRuns = 0;
bool TakeoverPending = false; // a game was loaded during the run: start it in this loop
uint64_t StartedRuns = 0;
FramePacer Pacer;
bool Paused = false;
bool Muted = false;

constexpr char MutedKey[] = "sound/muted";
const QString PausedMark = QStringLiteral(" (paused)");
const QString MutedMark = QStringLiteral(" (muted)");

void PlayIfAudible() {
    if (SoundAvailable && !Muted && !Paused) PlaySoundOutput();
}

void ShowMarks() {
    if (Form2) Form2->setWindowTitle(MarkedCaption(Form2->windowTitle()));
}

// Frames completed since the last report, written once a second while a game runs.
class FpsReporter {
public:
    FpsReporter() {
        Timer.setInterval(1000);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Report(); });
    }
    void Start() {
        if (!ReportFps || Timer.isActive()) return;
        Frames = 0;
        Since.start();
        Timer.start();
    }
    void Stop() { Timer.stop(); }
    void FrameCompleted() { ++Frames; }

private:
    void Report() {
        const double seconds = std::max<qint64>(Since.restart(), 1) / 1000.0;
        std::fprintf(stderr, "fps=%.1f\n", Frames / seconds);
        std::fflush(stderr);
        Frames = 0;
    }
    QTimer Timer;
    QElapsedTimer Since;
    int Frames = 0;
};

FpsReporter& Fps() {
    static FpsReporter reporter;
    return reporter;
}

// Arms the single-shot Timer1 for the pacer's deadline (at once if it has passed).
void ArmTimer1ForDeadline() {
    const auto remaining = Pacer.Deadline() - PacingClock::now();
    const auto ms = std::max(std::chrono::ceil<std::chrono::milliseconds>(remaining), std::chrono::milliseconds(0));
    Form1->Timer1.start(ms);
}

void EnableTimer1() {
    QTimer& timer = Form1->Timer1;
    timer.setSingleShot(Pacing == PacingMode::Console);
    if (Pacing == PacingMode::Console)
        ArmTimer1ForDeadline();
    else if (!timer.isActive())
        timer.start(TForm1::Timer1Interval);
}

// The display window shown, active and focused, and once more after the events already queued:
// a closing file dialog hands the activation back to the main window after the load.
void TakeKeyboardFocus() {
    CurrentHost().ShowDisplayWindow();
    QTimer::singleShot(0, Form2, [] { CurrentHost().ShowDisplayWindow(); });
}

void StartRun() {
    ++StartedRuns;
    SoundAvailable = CreateSoundOutput() ? 1 : 0;
    Console::StartRun(); // the machine reset, the audio stream started, the trace cleared
    ResetInputs();
    StopRequested = 0;
    Pacer.Start(PacingClock::now());
    EnableTimer1();
    Paused = false;
    PlayIfAudible();
    ShowMarks();
    TakeKeyboardFocus();
    Fps().Start();
}

// The picture stays and no frame runs until the pause ends, the run ends or another game starts.
void WaitWhilePaused() {
    while (Paused && StopRequested == 0 && !TakeoverPending)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (Paused) return;
    Pacer.Start(PacingClock::now());
    PlayIfAudible();
}

// Console pacing: whatever the frame's status, it waits for its deadline with the wait mark 4.
void WaitForDeadline() {
    Pacer.FrameDone(LinesInLastFrame(), PacingClock::now());
    FrameStatus = StatusFrameEnd;
    ArmTimer1ForDeadline();
}

void RunOneFrame() {
    const ConsoleFrame frame = Console::RunFrame(CurrentInputs(), Form1->xmg.RowTables[0].data());
    FrameStatus = frame.Status;
    Form2->StretchSurface(Form1->xmg.Surfaces[0]);
    Form2->RepaintChanged(); // at once; rows the frame left as they were need no painting
    SubmitSoundFrame(); // the frame's samples
    PollGamepads();
    Fps().FrameCompleted();
    if (Pacing == PacingMode::Console) WaitForDeadline();
    QCoreApplication::processEvents();
    // Blocking wait: a due tick is still handled at once, and an idle wait costs no CPU. A game
    // loaded meanwhile stopped the timer; its run start ends the wait, as does a pause.
    while (FrameStatus == StatusFrameEnd && !TakeoverPending && !Paused)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void EndRun() {
    Paused = false;
    ShowMarks();
    Fps().Stop();
    StopSoundOutput();
    if (Form2->isFullScreen()) Form2->ToggleFullScreen();
    Form2->hide();
}

} // namespace

void RunGame() {
    if (ActiveRuns > 0) {
        TakeoverPending = true;
        return;
    }
    ActiveRuns = 1;
    StartRun();
    while (StopRequested == 0 || TakeoverPending) {
        if (std::exchange(TakeoverPending, false)) StartRun();
        if (Paused)
            WaitWhilePaused();
        else
            RunOneFrame();
    }
    ActiveRuns = 0;
    EndRun();
}

void Timer1Timer() {
    if (FrameStatus == StatusFrameEnd) FrameStatus = StatusGoOn;
}

int RunDepth() { return ActiveRuns; }

uint64_t RunStarts() { return StartedRuns; }

void ResumeInterruptedRun() {
    if (ActiveRuns == 0) return;
    EnableTimer1();
    PlayIfAudible();
    ShowMarks();
}

void TogglePause() {
    if (ActiveRuns == 0) return;
    Paused = !Paused;
    if (Paused) StopSoundOutput(); // the resume in WaitWhilePaused plays it again
    ShowMarks();
}

bool GamePaused() { return Paused; }

void ToggleMute() {
    Muted = !Muted;
    OpenSettings()->setValue(MutedKey, Muted);
    if (Muted)
        StopSoundOutput();
    else if (ActiveRuns > 0)
        PlayIfAudible();
    ShowMarks();
}

bool SoundMuted() { return Muted; }

void ReadMuteSetting() { Muted = OpenSettings()->value(MutedKey, false).toBool(); }

QString MarkedCaption(QString caption) {
    for (const QString& mark : {MutedMark, PausedMark})
        if (caption.endsWith(mark)) caption.chop(mark.size());
    if (ActiveRuns > 0 && Paused) caption += PausedMark;
    if (ActiveRuns > 0 && Muted) caption += MutedMark;
    return caption;
}
