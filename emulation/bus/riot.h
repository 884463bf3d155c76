// RIOT ports and interval timer.
#pragma once

#include <cstdint>

#include "emulation/core/machine.h"

// Advances the timer by 0..255 cycles of CPU time: one tick call per instruction of fewer than
// 8 cycles. Inline, as it runs after every instruction.
inline void AdvanceTimer(uint32_t cycles) {
    cycles &= 0xFF;
    // Looked up again before every call: an expiry inside the loop switches to Tick1.
    Machine.Riot.TimerTick(static_cast<int32_t>(cycles & 7));
    for (uint32_t n = cycles >> 3; n != 0; --n)
        Machine.Riot.TimerTick(8);
}

void Tick1(int32_t d);
void Tick8(int32_t d);
void Tick64(int32_t d);
void Tick1024(int32_t d);

// What reads of SWACNT and SWBCNT return.
inline constexpr uint8_t UndefinedRiotRead = 0x00;
