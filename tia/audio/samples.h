// Resampling of the 31400 Hz audio clock into 8-bit stereo frames.
#pragma once

#include <cstdint>

inline constexpr int SamplesPerFrame = 270;
inline constexpr int SampleBufferBytes = 2 * SamplesPerFrame;
extern uint8_t SampleBuffer[SampleBufferBytes];

void InitAudio(uint16_t clock, uint16_t rate);
void GenerateSamples(uint8_t* as, uint8_t* buffer, int count);
