/*
 * Writes a PCM WAV header at the file's current position, so a caller can write one with size 0
 * first and later seek back to overwrite it with the real size.
 */
#include "tools/wav_writer.h"

#include <cstring>

namespace {

// Lowest byte first on any machine: 0x1234 in two bytes is 34 12.
void PutLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

bool WriteWavHeader(std::FILE* file, std::size_t size, uint16_t bitsPerSample) {
    const auto blockAlign = static_cast<uint16_t>(WavChannels * bitsPerSample / 8);
    const auto dataSize = static_cast<uint32_t>(size);
    uint8_t header[WavHeaderSize];
    std::memcpy(header, "RIFF", 4);
    // 36 is the 44-byte header less the 8 bytes up to here.
    PutLittleEndian(header + 4, 36 + dataSize, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLittleEndian(header + 16, 16, 4); // fmt chunk size
    PutLittleEndian(header + 20, 1, 2);  // PCM
    PutLittleEndian(header + 22, WavChannels, 2);
    PutLittleEndian(header + 24, WavSampleRate, 4);
    PutLittleEndian(header + 28, WavSampleRate * blockAlign, 4);
    PutLittleEndian(header + 32, blockAlign, 2);
    PutLittleEndian(header + 34, bitsPerSample, 2);
    std::memcpy(header + 36, "data", 4);
    PutLittleEndian(header + 40, dataSize, 4);
    return std::fwrite(header, 1, sizeof header, file) == sizeof header;
}
