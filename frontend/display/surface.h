// The display surface: 320 x 300 palette indices reached through a bottom-row-first row table,
// and the built-in 128-colour palette. Toolkit-free; the Qt component wraps the same rules.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tenbrook/console.h"

inline constexpr int SurfaceWidth = Console::SurfaceWidth;
inline constexpr int SurfaceHeight = Console::SurfaceHeight;

// Colour value v shows BuiltinPalette[v >> 1] (red, green, blue).
extern const uint8_t BuiltinPalette[128][3];

struct SurfaceSize {
    int Width;
    int Height;
};
// ResizeBmp's rounding: width up to a multiple of 8, height up to a multiple of 2.
constexpr SurfaceSize RoundSurfaceSize(int width, int height) {
    return {(width + 7) & ~7, (height + 1) & ~1};
}

// Entry k of the table addresses visual row height - 1 - k.
void BuildRowTable(uint8_t* topRow, std::ptrdiff_t stride, int height, uint8_t** table);

// ColourTable entries 2i and 2i + 1 := BuiltinPalette colour i, spare byte 0.
void FillColourTable(uint8_t colourTable[256][4]);

// Surface 0 without a toolkit, for the headless runner and tests.
struct HeadlessSurface {
    uint8_t Pixels[SurfaceHeight][SurfaceWidth] = {};
    uint8_t* RowTable[SurfaceHeight] = {};
    HeadlessSurface() { BuildRowTable(&Pixels[0][0], SurfaceWidth, SurfaceHeight, RowTable); }
    // The row table points into this surface's own pixels.
    HeadlessSurface(const HeadlessSurface&) = delete;
    HeadlessSurface& operator=(const HeadlessSurface&) = delete;
};
