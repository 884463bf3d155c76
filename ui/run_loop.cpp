#include "ui/run_loop.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>

#include "platform/sdl_gamepads.h"
#include "tia/audio/samples.h"
#include "tia/audio/sound_output.h"
#include "tia/video/frame.h"
#include "ui/display_window.h"
#include "ui/main_window.h"

uint8_t StopRequested = 0;
uint8_t SoundAvailable = 0;
RunStatus FrameStatus = StatusGoOn;

namespace {

int ActiveRuns = 0;

void EnableTimer1() {
    if (!Form1->Timer1.isActive()) Form1->Timer1.start();
}

void StartRun() {
    SoundAvailable = CreateSoundOutput() ? 1 : 0;
    ResetMachine(AddressSpace);
    StopRequested = 0;
    EnableTimer1();
    InitAudio(31400, 11025);
    if (SoundAvailable) PlaySoundOutput();
    std::fill(std::begin(Machine.TraceBytes), std::end(Machine.TraceBytes), 0u);
    Machine.TraceIndex = 0;
}

void RunOneFrame() {
    FrameStatus = RunFrame(AddressSpace, Form1->xmg.RowTables[0].data());
    Form2->StretchSurface(Form1->xmg.Surfaces[0]);
    Form2->repaint();
    GenerateSamples(AddressSpace, SampleBuffer, SamplesPerFrame);
    SubmitSoundFrame();
    PollGamepads();
    QCoreApplication::processEvents();
    // Blocking wait: a due tick is still handled at once, and an idle wait costs no CPU.
    while (FrameStatus == StatusFrameEnd) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void EndRun() {
    StopSoundOutput();
    Form2->hide();
}

} // namespace

void RunGame() {
    ++ActiveRuns;
    StartRun();
    while (StopRequested == 0) RunOneFrame();
    EndRun();
    --ActiveRuns;
}

void Timer1Timer() {
    if (FrameStatus == StatusFrameEnd) FrameStatus = StatusGoOn;
}

int RunDepth() { return ActiveRuns; }

void ResumeInterruptedRun() {
    if (ActiveRuns == 0) return;
    EnableTimer1();
    if (SoundAvailable) PlaySoundOutput();
}
