// The platform's virtual-key codes (0-255) that the key tables, the settings file and the
// headless runner use; the windows translate their own key codes into these.
#pragma once

namespace VirtualKey {
inline constexpr int Backspace = 8, Tab = 9;
inline constexpr int Return = 13, Ctrl = 17, Pause = 19, Escape = 27, Space = 32;
inline constexpr int Left = 37, Up = 38, Right = 39, Down = 40;
inline constexpr int A = 65, D = 68, S = 83, W = 87;
inline constexpr int F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118, F8 = 119, F9 = 120;
inline constexpr int F10 = 121, F11 = 122, F12 = 123;
// A code no key has.
inline constexpr int Unmapped = 0;
} // namespace VirtualKey
