// Status of an instruction, a line or a frame. Codes are assigned, never combined.
#pragma once

#include <cstdint>

using RunStatus = int32_t;
inline constexpr RunStatus StatusGoOn = 0;
inline constexpr RunStatus StatusFrameEnd = 4;     // VSYNC written with bit 1 set
inline constexpr RunStatus StatusVblankOn = 8;     // VBLANK written with bit 1 set
inline constexpr RunStatus StatusVblankOff = 0x10; // VBLANK written with bit 1 clear
inline constexpr RunStatus StatusWsync = 0x20;     // WSYNC written
inline constexpr RunStatus StatusJammed = -1;      // JAM opcode; has the bits of 4 and 0x20
