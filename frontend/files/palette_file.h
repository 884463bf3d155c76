// Reading a palette file: the raw bytes of the colour table, a regular file of at most 1024 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// Returns the number of bytes read into out; a missing or unreadable file, one larger than a
// palette can be, or anything that is not a regular file (a directory, a FIFO, a device) reads
// nothing rather than blocking.
std::size_t ReadPaletteFile(const char* path, uint8_t* out, std::size_t capacity);
