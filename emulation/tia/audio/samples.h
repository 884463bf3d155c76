// Resampling of the 31400 Hz audio clock into frames of 8-bit stereo samples.
#pragma once

#include "internal/boundary.h"

#include <cstdint>

#include "tenbrook/timing.h"

inline constexpr uint16_t AudioClockHz = Timing::AudioClockHz;
inline constexpr uint16_t OutputSampleRate = Timing::SampleRate;
inline constexpr int SamplesPerFrame = Timing::SamplesPerFrame;
inline constexpr int SampleBufferBytes = 2 * SamplesPerFrame; // channel 0, then channel 1
extern uint8_t SampleBuffer[SampleBufferBytes];

// Clears the channels' counters and volumes and sets the phase step for rate / clock.
void InitAudio(uint16_t clock, uint16_t rate);
// Ticks both channels and writes 2 × count bytes: each sample is the levels right after the
// tick on which the phase accumulator carries.
void GenerateSamples(uint8_t* as, uint8_t* buffer, int count);
