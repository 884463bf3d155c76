#include "tia/audio/samples.h"

#include <cstring>

#include "core/machine.h"

uint8_t SampleBuffer[SampleBufferBytes];

// Placeholder until the sample stream lands.
void InitAudio(uint16_t, uint16_t) {}
void GenerateSamples(uint8_t*, uint8_t* buffer, int count) { std::memset(buffer, 0, 2 * static_cast<size_t>(count)); }
