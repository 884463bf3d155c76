/*
 * Gives every waveform entry a step that can be called and does nothing, so a call through the
 * table needs no null check.
 */
#include "tia/audio/tone.h"

#include "core/machine.h"

// Placeholder until the tone generators land.
static void NoStep() {}
const WaveformStep WaveformTable[2][16] = {
    {NoStep, NoStep, NoStep, NoStep, NoStep, NoStep, NoStep, NoStep,
     NoStep, NoStep, NoStep, NoStep, NoStep, NoStep, NoStep, NoStep},
    {NoStep, NoStep, NoStep, NoStep, NoStep, NoStep, NoStep, NoStep,
     NoStep, NoStep, NoStep, NoStep, NoStep, NoStep, NoStep, NoStep},
};

void TickChannel(int) {}
