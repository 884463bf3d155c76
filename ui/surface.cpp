/*
 * Fills a table of row pointers counted from the bottom up, and a 256-entry colour table from 128
 * colours.
 */
#include "ui/surface.h"

// Placeholder palette until the table lands.
const uint8_t BuiltinPalette[128][3] = {};

void BuildRowTable(uint8_t* topRow, std::ptrdiff_t stride, int height, uint8_t** table) {
    // With a height of 300, table[0] is the row 299 strides after topRow and table[299] is topRow.
    for (int k = 0; k < height; ++k)
        table[k] = topRow + stride * (height - 1 - k);
}

void FillColourTable(uint8_t colourTable[256][4]) {
    for (int i = 0; i < 128; ++i)
        for (int n = 0; n < 2; ++n) {
            // Colour 5 fills entries 10 and 11.
            colourTable[2 * i + n][0] = BuiltinPalette[i][0];
            colourTable[2 * i + n][1] = BuiltinPalette[i][1];
            colourTable[2 * i + n][2] = BuiltinPalette[i][2];
            colourTable[2 * i + n][3] = 0;
        }
}
