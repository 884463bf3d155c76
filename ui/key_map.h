// The display window's keyboard and mouse mapping onto the console's input bytes.
// Toolkit-free: the windows translate their events into these calls.
#pragma once

#include <cstdint>

namespace VirtualKey {
inline constexpr int Ctrl = 17, Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40;
inline constexpr int A = 65, D = 68, S = 83, W = 87;
inline constexpr int F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116;
} // namespace VirtualKey

// Return true for Escape, which ends the run and closes the display window.
bool ApplyKeyDown(int virtualKey);
bool ApplyKeyUp(int virtualKey);

extern uint8_t MouseSwitchMask;
void ApplyMouseDown(int x, int y, int clientWidth, int clientHeight);
void ApplyMouseUp();
