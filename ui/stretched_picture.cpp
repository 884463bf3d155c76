#include "ui/stretched_picture.h"

#include <algorithm>
#include <cstring>

namespace {

// Source index of each of count target pixels when source pixels are stretched onto count:
// the pixel centre's position in 16.16 fixed point, nudged down by one unit so that a centre on
// a source pixel's edge takes the pixel before it. This is the sampling of Qt's raster engine, so
// the picture is pixel for pixel the one a non-smoothing QPainter stretch of the surface gives.
void BuildMap(std::vector<int>& map, int source, int count, bool stepped) {
    constexpr double FixedOne = 65536.0;
    const double step = 1.0 / (static_cast<double>(count) / source);
    const double nudge = -1.0 / FixedOne;
    map.resize(static_cast<std::size_t>(count));
    // Along a row Qt steps a truncated fixed-point increment; each row it places anew.
    const int first = static_cast<int>((0.5 * step + nudge) * FixedOne);
    const int increment = static_cast<int>(step * FixedOne);
    for (int i = 0; i < count; ++i) {
        const int fixed = stepped ? first + i * increment : static_cast<int>(((i + 0.5) * step + nudge) * FixedOne);
        map[static_cast<std::size_t>(i)] = std::clamp(fixed >> 16, 0, source - 1);
    }
}

} // namespace

void StretchedPicture::Resize(QSize source, QSize size, qreal ratio) {
    Source = source;
    Picture = QImage(size, QImage::Format_RGB32);
    Picture.setDevicePixelRatio(ratio);
    BuildMap(Columns, source.width(), size.width(), true);
    BuildMap(Rows, source.height(), size.height(), false);
    Complete = false;
}

void StretchedPicture::TakeColours(const QList<QRgb>& colours) {
    Colours = colours;
    Lookup.fill(qRgb(0, 0, 0));
    const auto count = std::min<std::size_t>(Lookup.size(), static_cast<std::size_t>(colours.size()));
    for (std::size_t i = 0; i < count; ++i) Lookup[i] = colours[static_cast<qsizetype>(i)] | 0xFF000000u;
    Complete = false;
}

QRegion StretchedPicture::Draw(const QImage& surface, std::span<const uint8_t> changedRows, QSize size, qreal ratio) {
    if (size.isEmpty() || surface.isNull()) {
        Complete = false; // the rows flagged now are drawn with all the others next time
        return {};
    }
    if (size != Picture.size() || ratio != Picture.devicePixelRatio() || surface.size() != Source)
        Resize(surface.size(), size, ratio);
    // A shared, unchanged colour table compares equal at once.
    if (const QList<QRgb> colours = surface.colorTable(); colours != Colours) TakeColours(colours);
    // Writes through the image's own calls (and another image) give another key; the frames'
    // writes through the row table do not, and come with their flags.
    if (surface.cacheKey() != SurfaceKey) Complete = false;
    const bool allRows = !Complete;
    SurfaceKey = surface.cacheKey();
    Complete = true;
    const auto rowChanged = [&](int row) {
        const auto index = static_cast<std::size_t>(row);
        return allRows || (index < changedRows.size() && changedRows[index] != 0);
    };

    const int width = size.width();
    const auto rowBytes = static_cast<std::size_t>(width) * sizeof(QRgb);
    const int* columns = Columns.data();
    // Each run of changed rows is a band of its own: what is sent to the screen is only what changed.
    QRegion changed;
    int bandTop = -1;
    for (int y = 0; y <= size.height(); ++y) {
        if (y == size.height() || !rowChanged(Rows[static_cast<std::size_t>(y)])) {
            if (bandTop >= 0) changed += QRect(0, bandTop, width, y - bandTop);
            bandTop = -1;
            continue;
        }
        if (bandTop < 0) bandTop = y;
        const int row = Rows[static_cast<std::size_t>(y)];
        auto* line = reinterpret_cast<QRgb*>(Picture.scanLine(y));
        if (y > 0 && Rows[static_cast<std::size_t>(y - 1)] == row) {
            std::memcpy(line, Picture.constScanLine(y - 1), rowBytes); // a repeated surface row
            continue;
        }
        const uchar* pixels = surface.constScanLine(row);
        for (int x = 0; x < width; ++x) line[x] = Lookup[pixels[columns[x]]];
    }
    return changed;
}
