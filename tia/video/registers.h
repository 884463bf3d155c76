// TIA write registers: each handler keeps its image byte and precomputes the renderer's state.
#pragma once

#include <cstdint>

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
