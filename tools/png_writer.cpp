/*
 * Turns the surface's colour values into RGB rows and has libpng write them to a file the caller
 * opened and still has to close.
 */
#include "tools/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>

namespace {

// Holds the libpng structures so every exit path frees them.
struct PngWriteStruct {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    ~PngWriteStruct() { png_destroy_write_struct(&Png, &Info); }
};

} // namespace

bool WriteSurfacePng(std::FILE* file, const HeadlessSurface& surface) {
    // Static to keep a whole picture off the stack; calls share it, so two must not overlap.
    static uint8_t rgb[SurfaceHeight][SurfaceWidth * 3];
    static png_bytep rows[SurfaceHeight];
    for (int y = 0; y < SurfaceHeight; ++y) {
        for (int x = 0; x < SurfaceWidth; ++x) {
            // Values 2 and 3 both give entry 1.
            const uint8_t* colour = BuiltinPalette[surface.Pixels[y][x] >> 1];
            rgb[y][3 * x] = colour[0];
            rgb[y][3 * x + 1] = colour[1];
            rgb[y][3 * x + 2] = colour[2];
        }
        rows[y] = rgb[y];
    }

    PngWriteStruct png;
    png.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png.Png) return false;
    png.Info = png_create_info_struct(png.Png);
    if (!png.Info) return false;
    // libpng reports errors by jumping back here, so this precedes the calls that write. The
    // destructor then frees both structures.
    if (setjmp(png_jmpbuf(png.Png))) return false;
    png_init_io(png.Png, file);
    png_set_IHDR(png.Png, png.Info, SurfaceWidth, SurfaceHeight, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png.Png, png.Info, rows);
    png_write_png(png.Png, png.Info, PNG_TRANSFORM_IDENTITY, nullptr);
    return std::fflush(file) == 0 && !std::ferror(file);
}
