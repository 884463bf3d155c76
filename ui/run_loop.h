// The game run loop: one video frame at a time until a stop is requested. There is one loop: a
// game started while another runs takes over in the running loop instead of nesting a new one.
#pragma once

#include <QString>

#include <cstdint>

#include "emulation/core/machine.h"
#include "frontend/frame_pacing.h"

extern uint8_t StopRequested;  // set by Escape and by closing the display window
extern uint8_t SoundAvailable; // the newest start-up or run-start CreateSoundOutput result
extern RunStatus FrameStatus;  // 4 while a frame waits for its pacing tick

extern PacingMode Pacing; // how frames are paced; set once at start-up
extern bool ReportFps;    // write fps=N to standard error once a second while a game runs

// Runs the cartridge just loaded; returns when a stop is requested. Called while a game runs,
// it hands the new game to the running loop and returns at once.
void RunGame();
// Tick of the pacing timer: ends a wait.
void Timer1Timer();
// 1 while the run loop runs, else 0.
int RunDepth();
// Games started (run starts made) since the program began.
uint64_t RunStarts();
// Pause: the emulation stops and the sound is silent, the picture stays; only during a run.
// Starting another game or ending the run ends a pause.
void TogglePause();
bool GamePaused();
// Mute: the sound is silent while the game goes on; kept in the settings.
void ToggleMute();
bool SoundMuted();
void ReadMuteSetting();
// The display window's caption with " (paused)" and " (muted)" as they apply.
QString MarkedCaption(QString caption);

// After a load or dialog that interrupted a run without starting a new one: the pacing timer
// runs again and the sound plays again, so the interrupted run goes on and can be stopped.
void ResumeInterruptedRun();
