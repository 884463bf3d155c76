/*
 * Supplies zero-filled tables and a line buffer, with two run steps that just report StatusGoOn.
 */
#include "tia/video/renderer.h"

// Placeholder until the renderer lands.
const uint8_t PriorityNormal[64] = {};
const uint8_t PriorityPlayfieldFirst[64] = {};
const uint16_t CollisionTable[64] = {};
uint8_t LineBuffer[160];

RunStatus RunHblankCpu() { return StatusGoOn; }
RunStatus RenderScanline() { return StatusGoOn; }
