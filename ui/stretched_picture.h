// The display surface stretched nearest-neighbour onto the display window's client area, as a
// 32-bit picture kept between frames: a frame costs the conversion of the rows it changed and a
// 1:1 paint of them.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class StretchedPicture {
public:
    // Stretches the Indexed8 surface through its colour table onto a picture of size device
    // pixels, to be painted at that device-pixel ratio; returns the bands of picture rows that
    // changed, in device pixels. Draws again only the surface rows flagged in changedRows (one
    // flag per row from the top; rows past its end count as unflagged), which the caller knows
    // to be the only rows written since the last call other than through the image. Every row
    // is drawn when the size, the ratio, the surface's size or its colour table changed, when
    // the surface was changed through the image (its cache key is another), and after
    // MarkAllRowsChanged. Allocates only when the size, the ratio or the surface's size changes.
    QRegion Draw(const QImage& surface, std::span<const uint8_t> changedRows, QSize size, qreal ratio = 1);
    // The next Draw draws every row.
    void MarkAllRowsChanged() { Complete = false; }
    const QImage& Image() const { return Picture; }

private:
    void Resize(QSize source, QSize size, qreal ratio);
    void TakeColours(const QList<QRgb>& colours);

    QImage Picture;            // Format_RGB32
    QSize Source;              // the surface size the maps were made for
    std::vector<int> Columns;  // surface column of each picture column
    std::vector<int> Rows;     // surface row of each picture row
    QList<QRgb> Colours;       // the colour table the lookup was made from
    qint64 SurfaceKey = 0;     // the surface's cache key when it was last drawn
    bool Complete = false;     // false: every row is drawn again
    std::array<QRgb, 256> Lookup{};
};
