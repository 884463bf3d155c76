// The two TIA tone channels.
#pragma once

#include <cstdint>

using WaveformStep = void (*)();
extern const WaveformStep WaveformTable[2][16];

void TickChannel(int c);
