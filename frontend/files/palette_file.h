// Reading a palette file: raw bytes of a regular file, at most the colour table's 1024.
#pragma once

#include <cstddef>
#include <cstdint>

// Returns the number of bytes read into out; a missing or unreadable file, or anything that is
// not a regular file (a directory, a FIFO, a device), reads nothing rather than blocking.
std::size_t ReadPaletteFile(const char* path, uint8_t* out, std::size_t capacity);
