// The display surface as an RGB PNG file.
#pragma once

#include <cstdio>

#include "ui/surface.h"

// Writes the surface (colour value v as BuiltinPalette[v >> 1]); false when libpng or the file fails.
bool WriteSurfacePng(std::FILE* file, const HeadlessSurface& surface);
