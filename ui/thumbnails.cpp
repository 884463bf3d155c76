/*
 * Paints a small made-up screen for each catalogue entry and writes the title over it. Colours and
 * block places are worked out from the picture's index alone, so an entry keeps its look from run
 * to run. BuildImageList goes through the groups and their slots in order, and DrawThumbnail
 * paints the background first and the title last.
 */
#include "ui/thumbnails.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "frontend/catalogue/catalogue.h"

namespace {

// A sky, a horizon and a few blocky objects, coloured by the picture's index.
void DrawScreen(QPainter& painter, int pictureIndex) {
    const int hue = (pictureIndex * 37) % 360;
    painter.fillRect(0, 0, ThumbnailWidth, ThumbnailHeight, QColor::fromHsv(hue, 160, 70));
    painter.fillRect(0, 70, ThumbnailWidth, 30, QColor::fromHsv((hue + 120) % 360, 180, 120));
    for (int band = 0; band < 4; ++band)
        painter.fillRect(0, 62 + 2 * band, ThumbnailWidth, 1, QColor::fromHsv((hue + 30 * band) % 360, 200, 200));
    for (int block = 0; block < 5; ++block) {
        // x runs from 8 to 147 and y from 8 to 57, so an 8 x 6 block stays inside the picture.
        // Block 1 of picture 1 lands at 52, 34.
        const int x = 8 + ((pictureIndex * 13 + block * 31) % 140);
        const int y = 8 + ((pictureIndex * 7 + block * 19) % 50);
        painter.fillRect(x, y, 8, 6, QColor::fromHsv((hue + 60 * block) % 360, 220, 240));
    }
    // Darkens every other row like scan lines; the title comes later and stays clear of them.
    for (int y = 0; y < ThumbnailHeight; y += 2) painter.fillRect(0, y, ThumbnailWidth, 1, QColor(0, 0, 0, 40));
}

void DrawTitle(QPainter& painter, const QString& title) {
    const QRect box(4, 4, ThumbnailWidth - 8, ThumbnailHeight - 8);
    QFont font = painter.font();
    font.setBold(true);
    int size = 22;
    QRect needed;
    // Tries 22, 20 and so on down to 10 pixels; 10 is used even when the title still does not fit.
    do {
        font.setPixelSize(size);
        needed = QFontMetrics(font).boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, title);
        size -= 2;
    } while (size > 8 && (needed.width() > box.width() || needed.height() > box.height()));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box.translated(2, 2), Qt::AlignCenter | Qt::TextWordWrap, title);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, title);
}

} // namespace

QPixmap DrawThumbnail(int pictureIndex, const QString& title) {
    QPixmap picture(ThumbnailWidth, ThumbnailHeight);
    QPainter painter(&picture);
    DrawScreen(painter, pictureIndex);
    DrawTitle(painter, title);
    return picture;
}

std::vector<QPixmap> BuildImageList() {
    std::vector<QPixmap> pictures;
    pictures.reserve(CatalogueGroups * CatalogueSlots);
    for (int group = 0; group < CatalogueGroups; ++group)
        for (int slot = 0; slot < CatalogueSlots; ++slot) {
            const std::string_view title = GameTitle(Catalogue[group][slot]);
            // The index passed equals the picture's position in the list.
            pictures.push_back(DrawThumbnail(group * CatalogueSlots + slot,
                                             QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()))));
        }
    return pictures;
}
