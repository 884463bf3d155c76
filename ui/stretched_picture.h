// The display surface stretched nearest-neighbour onto the display window's client area, as a
// 32-bit picture kept between frames: a frame costs one conversion and a 1:1 paint.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <array>
#include <vector>

class StretchedPicture {
public:
    // Stretches the Indexed8 surface through its colour table onto a picture of size device
    // pixels, to be painted at that device-pixel ratio. Allocates only when the size, the ratio
    // or the surface's size changes. Only the rows of surface rows that changed since the last
    // call are drawn again; returns the bands of picture rows that changed, in device pixels.
    QRegion Draw(const QImage& surface, QSize size, qreal ratio = 1);
    const QImage& Image() const { return Picture; }

private:
    void Resize(QSize source, QSize size, qreal ratio);
    void TakeColours(const QList<QRgb>& colours);

    QImage Picture;            // Format_RGB32
    QSize Source;              // the surface size the maps were made for
    std::vector<int> Columns;  // surface column of each picture column
    std::vector<int> Rows;     // surface row of each picture row
    QList<QRgb> Colours;       // the colour table the lookup was made from
    std::vector<uchar> Shown;  // the surface's pixels as last drawn, row after row
    bool ShownValid = false;   // false: every row is drawn again
    std::vector<bool> RowChanged;
    std::array<QRgb, 256> Lookup{};
};
