// Cartridge loading and bank-scheme detection.
#pragma once

#include "internal/boundary.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "tenbrook/console.h"
#include "core/machine.h"

// The load without messages or windows, from a file or from bytes in memory; a refused image
// leaves the loaded cartridge, its window, scheme and PC as they were.
LoadResult LoadCartridgeFile(const char* fileName);
LoadResult LoadCartridgeBytes(std::span<const uint8_t> image);
// An image of an accepted size in this scheme, whatever its byte sum.
LoadResult LoadCartridgeBytesWithScheme(std::span<const uint8_t> image, BankHandler scheme);

// The original load for its callers: stops the sound and the pacing timer, loads, then shows the
// failure's message or the display window through the host. Returns 0 on success, 1 on failure
// (after the message was dismissed).
int LoadCartridge(const char* fileName);

// Copies the starting banks of an n-byte image in the RomImage into the window, as a load
// selecting scheme does: a 2 KB image twice, 3F's banks 0 and 3, E0's slices 4-7, FA's bank 1,
// otherwise the first 4 KB.
void FillStartingWindow(BankHandler scheme, std::size_t n);

// Known byte sums of the images that need a scheme other than the plain one of their size;
// each list ends with a 0 entry.
extern const int32_t ChecksumsF8SC[];
extern const int32_t Checksums3F[];
extern const int32_t ChecksumsE0[];
extern const int32_t ChecksumsFA[];
extern const int32_t ChecksumsF6SC[];
