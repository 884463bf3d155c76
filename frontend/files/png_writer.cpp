/*
 * Turns rows of colour indices into RGB bytes and hands them to libpng. WriteSurfacePng builds a
 * palette and row pointers for WriteIndexedPng, which expands the pixels and calls WriteRgbRows
 * for the encoding. The caller's stream is flushed but stays open, and a failed write may leave
 * part of a picture in it.
 */
#include "frontend/files/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace {

// Holds the libpng structures so every exit path frees them.
struct PngWriteStruct {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ~PngWriteStruct() { png_destroy_write_struct(&Png, &Info); }
};

// The rows are expanded before libpng's set-up, so nothing needing destruction lives across setjmp.
bool WriteRgbRows(std::FILE* file, png_bytep* rows, int width, int height) {
    PngWriteStruct png;
    png.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png.Png) return false;
    png.Info = png_create_info_struct(png.Png);
    if (!png.Info) return false;
    // libpng reports an error by jumping back here with a nonzero value, so this must come before
    // the first call that can fail that way.
    if (setjmp(png_jmpbuf(png.Png))) return false;
    png_init_io(png.Png, file);
    png_set_IHDR(png.Png, png.Info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png.Png, png.Info, rows);
    png_write_png(png.Png, png.Info, PNG_TRANSFORM_IDENTITY, nullptr);
    // The last bytes may still be in the stream's buffer, so a full disk can show only at this
    // flush.
    return std::fflush(file) == 0 && !std::ferror(file);
}

} // namespace

bool WriteIndexedPng(std::FILE* file, const uint8_t* const* rows, int width, int height, const PngPalette& palette) {
    if (width <= 0 || height <= 0) return false;
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    // Sized once and never grown, so the row pointers into it stay valid until libpng is done.
    std::vector<uint8_t> rgb(rowBytes * static_cast<std::size_t>(height));
    std::vector<png_bytep> rgbRows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* out = rgb.data() + rowBytes * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* colour = palette[rows[y][x]];
            out[3 * x] = colour[0];
            out[3 * x + 1] = colour[1];
            out[3 * x + 2] = colour[2];
        }
        rgbRows[static_cast<std::size_t>(y)] = out;
    }
    return WriteRgbRows(file, rgbRows.data(), width, height);
}

// Takes the rows from Pixels, which is top first; RowTable runs from the bottom and would turn the
// picture upside down.
bool WriteSurfacePng(std::FILE* file, const HeadlessSurface& surface) {
    PngPalette palette;
    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 3; ++c) palette[v][c] = BuiltinPalette[v >> 1][c];
    const uint8_t* rows[SurfaceHeight];
    for (int y = 0; y < SurfaceHeight; ++y) rows[y] = surface.Pixels[y];
    return WriteIndexedPng(file, rows, SurfaceWidth, SurfaceHeight, palette);
}
