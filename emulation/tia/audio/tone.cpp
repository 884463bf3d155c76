/*
 * Generates the two channels' waveforms, one step per call, by advancing polynomial counters and
 * setting the channel's output level from them. A step that sets no level leaves the last one
 * standing, and a new volume is heard only when a step next uses it.
 */
#include "tia/audio/tone.h"

#include "core/machine.h"

namespace {

template <int C>
ToneChannel& Ch() { return Machine.Audio.Channel[C]; }

template <int C>
void SetFrom(unsigned bit) { Ch<C>().ToneLevel = bit ? Ch<C>().ToneVolume : 0; }

// Any nonzero level counts as high, so at volume 0 the output stays 0.
template <int C>
void Toggle() { Ch<C>().ToneLevel = Ch<C>().ToneLevel ? 0 : Ch<C>().ToneVolume; }

template <int C>
void StepHold() { Ch<C>().ToneLevel = Ch<C>().ToneVolume; }

template <int C>
void StepPoly4Wave() { SetFrom<C>(StepPoly4(Ch<C>().Poly4)); }

// Poly4 advances only where Poly5 reaches 0x1C or 0x1D: twice in every 31 steps.
template <int C>
void StepPoly5GatedPoly4() {
    StepPoly5(Ch<C>().Poly5);
    if ((Ch<C>().Poly5 & 0x1E) == 0x1C) SetFrom<C>(StepPoly4(Ch<C>().Poly4));
}

template <int C>
void StepPoly5ClockedPoly4() {
    // Where Poly5 puts out 0, Poly4 and the level both hold.
    if (StepPoly5(Ch<C>().Poly5)) SetFrom<C>(StepPoly4(Ch<C>().Poly4));
}

template <int C>
void StepToggle() { Toggle<C>(); }

// Rectangle of 31 steps: high from state 0x1D, low from state 0x1C.
template <int C>
void StepPureTone() {
    StepPoly5(Ch<C>().Poly5);
    // Poly5 takes 18 steps from 0x1D to 0x1C and 13 back, so the tone is high for 18 steps and low
    // for 13.
    if (Ch<C>().Poly5 == 0x1D) Ch<C>().ToneLevel = Ch<C>().ToneVolume;
    else if (Ch<C>().Poly5 == 0x1C) Ch<C>().ToneLevel = 0;
}

template <int C>
void StepPoly5Toggle() {
    if (StepPoly5(Ch<C>().Poly5)) Toggle<C>();
}

template <int C>
void StepPoly9Wave() { SetFrom<C>(StepPoly9(Ch<C>().Poly9)); }

template <int C>
void StepPoly5Wave() { SetFrom<C>(StepPoly5(Ch<C>().Poly5)); }

template <int C>
void StepPoly5Hold() {
    // The level doesn't depend on Poly5, but the counter still moves, so a later waveform picks it
    // up further on.
    StepPoly5(Ch<C>().Poly5);
    StepHold<C>();
}

} // namespace

// AUDC 12 to 15 differ from 4, 6 and 7 only by the tripled divider, set at register-write time.
#define WAVEFORM_ROW(C)                                                                         \
    {StepHold<C>,      StepPoly4Wave<C>, StepPoly5GatedPoly4<C>, StepPoly5ClockedPoly4<C>,       \
     StepToggle<C>,    StepToggle<C>,    StepPureTone<C>,        StepPoly5Toggle<C>,             \
     StepPoly9Wave<C>, StepPoly5Wave<C>, StepPureTone<C>,        StepPoly5Hold<C>,               \
     StepToggle<C>,    StepToggle<C>,    StepPureTone<C>,        StepPoly5Toggle<C>}
// The column is the AUDC value, so the order of the entries matters.
const WaveformStep WaveformTable[2][16] = {WAVEFORM_ROW(0), WAVEFORM_ROW(1)};
#undef WAVEFORM_ROW
