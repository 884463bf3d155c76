// Scanline renderer: one line of 160 pixels with the CPU interleaved at the beam.
#pragma once

#include <cstdint>

#include "core/machine.h"

extern const uint8_t PriorityNormal[64];
extern const uint8_t PriorityPlayfieldFirst[64];
extern const uint16_t CollisionTable[64];

extern uint8_t LineBuffer[160];

RunStatus RunHblankCpu();
RunStatus RenderScanline();
