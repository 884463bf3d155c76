// RIOT ports and interval timer.
#pragma once

#include "internal/boundary.h"

#include <cstdint>

#include "core/machine.h"

// Brings the timer's fields up to date with the cycles CountTimerCycles has gathered.
void SyncTimer();

// Advances the timer by 0..255 cycles of CPU time, in steps: the cycles modulo 8 first, then
// steps of 8, one tick call each. What an expiry leaves depends on the step it falls in.
void AdvanceTimer(uint32_t cycles);

// The same, as the processor's loop advances it after every instruction: the cycles are only
// gathered, and counted when the timer is read or written, at the frame's end, or in steps like
// AdvanceTimer for the instruction in which the count expires (the one case where the steps
// matter). Every read sees what AdvanceTimer would have left.
void AdvanceTimerInSteps(uint32_t cycles); // for the instruction whose cycles were just gathered
inline void CountTimerCycles(uint32_t cycles) {
    RiotState& riot = Machine.Riot;
    riot.PendingCycles += static_cast<int32_t>(cycles & 0xFF);
    if (riot.PendingCycles >= riot.PendingLimit) AdvanceTimerInSteps(cycles);
}

void Tick1(int32_t d);
void Tick8(int32_t d);
void Tick64(int32_t d);
void Tick1024(int32_t d);

// What reads of SWACNT and SWBCNT return.
inline constexpr uint8_t UndefinedRiotRead = 0x00;
