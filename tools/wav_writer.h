// Sound frames as a WAV file: PCM, 2 channels, 11025 samples per second, 8-bit unsigned (the
// frames' buffers of levels) or 16-bit signed (the stream).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tenbrook/timing.h"

inline constexpr uint32_t WavSampleRate = Timing::SampleRate;
inline constexpr uint16_t WavChannels = 2;
inline constexpr uint16_t WavBitsPerSample = 8;
inline constexpr std::size_t WavHeaderSize = 44;

// Writes the 44-byte header for `size` sample bytes at the file's current position; false when
// the file fails. Writing it with size 0 first, the samples after it as they come, and again
// at offset 0 at the end streams a WAV file without holding its samples.
bool WriteWavHeader(std::FILE* file, std::size_t size, uint16_t bitsPerSample = WavBitsPerSample);
