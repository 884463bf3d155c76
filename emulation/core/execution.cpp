/*
 * Stops the processor through the status alone, which ExecuteFetched returns to its caller.
 */
#include "core/execution.h"

void Jam(uint8_t*, uint32_t) { Machine.Cpu.CurrentStatus = StatusJammed; }
