/*
 * Checks the helpers behind the display surface: rounding a requested size, the table of row
 * pointers, and the colour table. Entry r of a row table points at row height - 1 - r of the pixel
 * block, so the rows run from bottom to top. The colour table holds four bytes for a colour value,
 * and the last of them is zero.
 */
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

#include "frontend/display/surface.h"

namespace {

TEST(Surface, ResizeRoundsWidthToEightAndHeightToTwo) {
    for (auto [w, h, rw, rh] : {std::tuple{321, 301, 328, 302}, {320, 300, 320, 300}, {1, 1, 8, 2}, {0, 0, 0, 0}}) {
        const SurfaceSize s = RoundSurfaceSize(w, h);
        EXPECT_EQ(s.Width, rw) << w;
        EXPECT_EQ(s.Height, rh) << h;
    }
}

TEST(Surface, RowTableListsRowsBottomFirst) {
    static HeadlessSurface surface;
    EXPECT_EQ(surface.RowTable[SurfaceHeight - 1], &surface.Pixels[0][0]);
    EXPECT_EQ(surface.RowTable[0], &surface.Pixels[SurfaceHeight - 1][0]);
    EXPECT_EQ(surface.RowTable[37], &surface.Pixels[SurfaceHeight - 1 - 37][0]);

    const SurfaceSize s = RoundSurfaceSize(321, 301);
    std::vector<uint8_t> pixels(static_cast<size_t>(s.Width) * s.Height);
    std::vector<uint8_t*> table(s.Height);
    BuildRowTable(pixels.data(), s.Width, s.Height, table.data());
    EXPECT_EQ(table[301], pixels.data());
    // Rows are 328 bytes apart, the rounded width and not the requested 321.
    EXPECT_EQ(table[0], pixels.data() + 301 * 328);
}

TEST(Surface, ColourValueShowsPaletteColourOfItsUpperSevenBits) {
    static uint8_t colours[256][4];
    // The fourth byte starts as 0xEE, so the zero expected below must have been stored by
    // FillColourTable.
    for (auto& c : colours) c[3] = 0xEE;
    FillColourTable(colours);
    const std::tuple<int, std::array<uint8_t, 3>> cases[] = {
        {0x1E, {252, 252, 152}}, {0x1F, {252, 252, 152}}, {0x00, {28, 28, 28}},
        {0x01, {28, 28, 28}},    {0x98, {112, 196, 252}}, {0xFF, {252, 200, 128}},
        {0xA0, {56, 80, 0}},
    };
    for (auto [v, rgb] : cases) {
        EXPECT_EQ(colours[v][0], rgb[0]) << v;
        EXPECT_EQ(colours[v][1], rgb[1]) << v;
        EXPECT_EQ(colours[v][2], rgb[2]) << v;
        EXPECT_EQ(colours[v][3], 0) << v;
    }
}

} // namespace
