// The objects of a line: whether each would be drawn if a copy of it started now, from the image
// bytes alone. Their drawing, DrawBall, DrawPlayer and DrawMissile (renderer.h), is objects.cpp.
#pragma once

#include "internal/boundary.h"

#include <cstdint>

#include "bus/register_addresses.h"
#include "core/machine.h"

inline bool PlayerEnabled(int n) { return AddressSpace[GRP0 + n] | AddressSpace[VDELP0 + n]; }
inline bool MissileEnabled(int n) { return AddressSpace[ENAM0 + n] & ~AddressSpace[RESMP0 + n] & 0x02; }

// Bit 1 of Ball.OldEnable if VDELBL bit 0 is set, else bit 1 of ENABL.
inline bool BallEnabled() {
    const uint8_t* const image = AddressSpace;
    return ((image[VDELBL] & 1) ? Machine.Tia.Ball.OldEnable : image[ENABL]) & 0x02;
}
