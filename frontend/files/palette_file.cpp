/*
 * Loads the whole file before copying at most capacity bytes, so a failed read leaves out
 * untouched; an empty file returns 0 as well.
 */
#include "frontend/files/palette_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/files/safe_file.h"

std::size_t ReadPaletteFile(const char* path, uint8_t* out, std::size_t capacity) {
    std::vector<uint8_t> bytes;
    std::string error; // the palette stays as it was
    if (!ReadRegularFile(path, PaletteFileLimit, bytes, error)) return 0;
    const std::size_t count = std::min(bytes.size(), capacity);
    std::copy_n(bytes.begin(), count, out);
    return count;
}
