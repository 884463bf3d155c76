// The display-surface component: palettised 8-bit surfaces with bottom-row-first row tables and
// one shared 256-entry colour table. Placed on the main window only as a holder.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

// The record a logical palette is made from.
struct LogPalette {
    uint16_t Version = 0x300;
    uint16_t NumEntries = 256;
    uint8_t Entries[256][4] = {}; // red, green, blue, flags (always 0)
};

class TXImage3 : public QWidget {
public:
    explicit TXImage3(QWidget* owner, int count = 3);

    const int SurfaceCount;
    QString PaletteFile;
    std::vector<QImage> Surfaces;
    std::vector<LogPalette> LogPalettes;
    std::vector<std::vector<uint8_t*>> RowTables;
    uint8_t ColourTable[256][4] = {};

    void ResizeBmp(int index, int width, int height);
    void AssignPalette(int index);
    void LoadPalette();
    // Makes the painter's font draw at angle tenths of a degree, counter-clockwise.
    static void SetFontAngle(class QPainter& canvas, int angle);

    // The main window's start-up set-up: 1 x 1 holder, surface 0 at 320 x 300, built-in palette.
    void SetUpDisplaySurface();
};
