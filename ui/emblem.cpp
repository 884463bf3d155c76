/*
 * Computes the emblem pixel by pixel as indices into a colour table: a striped disc, a thin rim
 * around it and a shadow outside that. Each pixel's squared distance from the centre picks the
 * zone.
 */
#include "ui/emblem.h"

#include <array>

namespace {

constexpr int Size = 32;
constexpr std::array<QRgb, 16> EmblemColours{
    qRgb(0, 0, 72),      // dark blue ground
    qRgb(228, 40, 40),   qRgb(240, 128, 32), qRgb(240, 216, 48), qRgb(64, 192, 64),
    qRgb(48, 144, 232),  qRgb(96, 72, 208),  qRgb(176, 72, 200), // the stripes
    qRgb(255, 255, 255), qRgb(0, 0, 40),     // rim and shadow
    qRgb(0, 0, 0),       qRgb(0, 0, 0),      qRgb(0, 0, 0),      qRgb(0, 0, 0),
    qRgb(0, 0, 0),       qRgb(0, 0, 0),
};

} // namespace

QImage Emblem() {
    QImage image(Size, Size, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(EmblemColours.begin(), EmblemColours.end()));
    for (int y = 0; y < Size; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < Size; ++x) {
            // The centre lies between pixels 15 and 16; doubling keeps it in whole numbers, so the
            // radii below are doubled too: 26 means 13 pixels.
            const int dx = 2 * x - (Size - 1), dy = 2 * y - (Size - 1); // doubled, from the centre
            const int distance = dx * dx + dy * dy;
            uchar colour = 0;
            if (distance <= 26 * 26) {
                // Inside the disc y runs from 3 to 28: y = 3 gives 1, y = 15 gives 1 + 84 / 26 =
                // 4, y = 28 gives 1 + 175 / 26 = 7.
                colour = static_cast<uchar>(1 + (y - 3) * 7 / 26); // seven stripes top to bottom
                if (colour < 1) colour = 1;
                if (colour > 7) colour = 7;
                if ((y - 3) % 4 == 3) colour = 0; // dark gaps between the stripes
            } else if (distance <= 28 * 28) {
                colour = 8;
            } else if (distance <= 30 * 30 && dx + dy > 0) {
                // The sum is positive only towards the lower right, so the shadow is half a ring.
                colour = 9;
            }
            row[x] = colour;
        }
    }
    return image;
}
