// Pictures of colour indices as RGB PNG files, written with libpng; shared by the headless runner
// and the player's screenshots so that both give the same pixels.
#pragma once

#include <cstdint>
#include <cstdio>

#include "frontend/display/surface.h"

// Red, green, blue of each of the 256 colour indices.
using PngPalette = uint8_t[256][3];

// Writes width x height pixels, row y (top first) at rows[y], index i shown as palette[i].
// False when libpng or the file fails.
bool WriteIndexedPng(std::FILE* file, const uint8_t* const* rows, int width, int height, const PngPalette& palette);

// Writes the surface (colour value v as BuiltinPalette[v >> 1]); false when libpng or the file fails.
bool WriteSurfacePng(std::FILE* file, const HeadlessSurface& surface);
