// RIOT ports and interval timer.
#pragma once

#include <cstdint>

void AdvanceTimer(uint32_t cycles); // 0..255 cycles of CPU time
void Tick1(int32_t d);
void Tick8(int32_t d);
void Tick64(int32_t d);
void Tick1024(int32_t d);

// What reads of SWACNT and SWBCNT return.
inline constexpr uint8_t UndefinedRiotRead = 0x00;
