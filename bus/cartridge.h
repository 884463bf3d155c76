// Cartridge loading and bank-scheme detection.
#pragma once

#include <cstdint>

// Returns 0 on success, 1 on failure (after the host has shown the message); a failed load
// leaves the loaded cartridge, its window, scheme and PC as they were.
int LoadCartridge(const char* fileName);

// Known byte sums of the images that need a scheme other than the plain one of their size;
// each list ends with a 0 entry.
extern const int32_t ChecksumsF8SC[];
extern const int32_t Checksums3F[];
extern const int32_t ChecksumsE0[];
extern const int32_t ChecksumsFA[];
extern const int32_t ChecksumsF6SC[];
