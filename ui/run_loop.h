// The game run loop: one video frame at a time until a stop is requested.
#pragma once

#include <cstdint>

#include "core/machine.h"

extern uint8_t StopRequested;  // set by Escape and by closing the display window
extern uint8_t SoundAvailable; // the newest start-up or run-start CreateSoundOutput result
extern RunStatus FrameStatus;  // 4 while a frame that ended at VSYNC waits for the tick

// Runs the cartridge just loaded; returns when a stop is requested. Runs may nest.
void RunGame();
// Tick of the pacing timer: ends a wait.
void Timer1Timer();
// Number of RunGame calls in progress (nested runs count each).
int RunDepth();
// After a load or dialog that interrupted a run without starting a new one: the pacing timer
// runs again and the sound plays again, so the interrupted run goes on and can be stopped.
void ResumeInterruptedRun();
