// Sound frames as a WAV file: PCM, 2 channels, 8-bit unsigned, 11025 samples per second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr uint32_t WavSampleRate = 11025;
inline constexpr uint16_t WavChannels = 2;
inline constexpr uint16_t WavBitsPerSample = 8;
inline constexpr std::size_t WavHeaderSize = 44;

// Writes the 44-byte header and the sample bytes; false when the file fails.
bool WriteWav(std::FILE* file, const uint8_t* samples, std::size_t size);
