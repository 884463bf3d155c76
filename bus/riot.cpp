/*
 * Timer calls and port writes do nothing here, and port reads return 0. The bus calls through both
 * tables without a null check, so each slot holds a real function.
 */
#include "bus/riot.h"

#include "bus/bus.h"
#include "core/machine.h"

// Placeholder: filled in with the timer and ports.
void AdvanceTimer(uint32_t) {}
void Tick1(int32_t) {}
void Tick8(int32_t) {}
void Tick64(int32_t) {}
void Tick1024(int32_t) {}

static void IgnoreWrite(uint8_t) {}
static uint8_t ReadZero() { return 0; }

// Four groups of eight cover the a & 0x1F index.
const RiotWriteHandler RiotWriteTable[32] = {
#define W8 IgnoreWrite, IgnoreWrite, IgnoreWrite, IgnoreWrite, IgnoreWrite, IgnoreWrite, IgnoreWrite, IgnoreWrite
    W8, W8, W8, W8,
#undef W8
};
const RiotReadHandler RiotReadTable[8] = {ReadZero, ReadZero, ReadZero, ReadZero,
                                          ReadZero, ReadZero, ReadZero, ReadZero};
