// TIA write registers: each handler keeps its image byte and precomputes the renderer's state.
#pragma once

#include "internal/boundary.h"

#include <cstdint>

#include "tia/video/beam.h"

// Entry i is i with its bit order reversed.
inline constexpr auto BitReverseTable = [] {
    struct Table { uint8_t v[256]; constexpr uint8_t operator[](unsigned i) const { return v[i]; } } t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = 0;
        for (unsigned b = 0; b < 8; ++b)
            if (i & (1u << b)) r |= 0x80u >> b;
        t.v[i] = static_cast<uint8_t>(r);
    }
    return t;
}();

// Player pattern by NUSIZ bits 0-2.
struct PlayerPattern {
    uint8_t Copies;
    int32_t Spacing;
    uint8_t PixelsPerBit;
};
inline constexpr PlayerPattern PlayerPatterns[8] = {
    {1, 0, 1}, {2, 16, 1}, {2, 32, 1}, {3, 16, 1}, {2, 64, 1}, {1, 0, 2}, {3, 32, 1}, {1, 0, 4},
};

// Missile and ball width by a two-bit size field.
inline constexpr uint8_t ObjectWidths[4] = {1, 2, 4, 8};

// Pixels subtracted from the beam's colour clock when an object is reset: the clocks of
// horizontal blank less the placement delay (5 clocks for a player, 4 for a missile or the ball).
inline constexpr int32_t PlayerResetOffset = HblankClocks - 5;
inline constexpr int32_t MissileResetOffset = HblankClocks - 4;

// Motion of an HMxx byte: high nibble 0..7 moves left 0..7, 8..15 moves right 8..1.
constexpr int32_t MotionOf(uint8_t value) {
    return -(static_cast<int32_t>(static_cast<int8_t>(value)) >> 4);
}
