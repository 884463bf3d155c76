// The two TIA tone channels: divider, waveform generators and polynomial counters.
#pragma once

#include "internal/boundary.h"

#include <cstdint>

#include "bus/register_addresses.h"
#include "core/machine.h"

// One waveform step of one channel; row c of WaveformTable works on channel c.
using WaveformStep = void (*)();
extern const WaveformStep WaveformTable[2][16]; // [channel][AUDC image]

// One tick of the 31400 Hz audio clock for channel C: its divider counts down, and where it runs
// out the waveform `step` takes a step.
template <int C>
inline void TickChannel(WaveformStep step) {
    ToneChannel& ch = Machine.Audio.Channel[C];
    if (--ch.ToneCounter <= 0) {
        ch.ToneCounter = static_cast<int8_t>(ch.ToneDivider);
        step();
    }
}

// The waveform of channel C from its AUDC image in `as`.
template <int C>
inline WaveformStep WaveformIn(const uint8_t* as) { return WaveformTable[C][as[AUDC0 + C] & 0x0F]; }

// One tick of channel C, reading its AUDC image from `as`.
template <int C>
inline void TickChannelIn(const uint8_t* as) { TickChannel<C>(WaveformIn<C>(as)); }

// Steps an n-bit XNOR polynomial counter tapped at bit t; returns the output bit (old bit 0).
template <unsigned N, unsigned T>
constexpr unsigned StepPoly(uint16_t& counter) {
    const unsigned out = counter & 1u;
    const unsigned feedback = (out ^ (counter >> T) ^ 1u) & 1u;
    counter = static_cast<uint16_t>((counter >> 1) | (feedback << (N - 1)));
    return out;
}
inline unsigned StepPoly4(uint16_t& counter) { return StepPoly<4, 1>(counter); }
inline unsigned StepPoly5(uint16_t& counter) { return StepPoly<5, 2>(counter); }
inline unsigned StepPoly9(uint16_t& counter) { return StepPoly<9, 4>(counter); }
