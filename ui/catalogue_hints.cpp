/*
 * Refreshes the thumbnails of the selected tab: for each slot HintFor checks the disk and builds
 * the tooltip, and ShowCatalogueHints sets it and switches the slot's dimming effect. Nothing is
 * cached, so a file added or removed shows at the next call.
 */
#include "ui/catalogue_hints.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsEffect>
#include <QPainter>

#include "frontend/catalogue/catalogue.h"
#include "ui/main_window.h"

namespace {

// A dark veil over the thumbnail: the picture stays recognisable but reads as unavailable.
class Dimming : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        QPixmap picture = sourcePixmap(Qt::DeviceCoordinates, &offset);
        {
            QPainter veil(&picture);
            veil.fillRect(picture.rect(), QColor(0, 0, 0, 160));
        }
        painter->save();
        // The pixmap and its offset are in device coordinates; with the painter's own transform
        // left on, the picture would be moved or scaled twice.
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(offset, picture);
        painter->restore();
    }
};

// The slot's own effect, made on first use; the control owns it.
Dimming* DimmingOf(TImage& image) {
    if (auto* effect = dynamic_cast<Dimming*>(image.graphicsEffect())) return effect;
    auto* effect = new Dimming(&image);
    image.setGraphicsEffect(effect);
    return effect;
}

} // namespace

CatalogueHint HintFor(const CatalogueEntry& entry, const QString& directory) {
    const QString folder = QDir::toNativeSeparators(QDir(directory).absolutePath());
    const bool missing = !QFileInfo(QDir(directory), QString::fromUtf8(entry.FileName)).isFile();
    return {QString::fromStdString(CatalogueToolTip(entry, folder.toStdString(), missing)), missing};
}

void ShowCatalogueHints(TForm1& form) {
    const auto tab = static_cast<std::size_t>(form.TabControl1.Tabs.currentIndex());
    // With no tab selected currentIndex() is -1, which the cast turns into a huge number, so this
    // one test covers that too.
    if (tab >= Catalogue.size()) return;
    for (std::size_t slot = 0; slot < form.Image.size(); ++slot) {
        TImage* image = form.Image[slot];
        if (!image) continue;
        const CatalogueHint hint = HintFor(Catalogue[tab][slot], form.StartDirectory);
        image->setToolTip(hint.ToolTip);
        // The effect stays on the slot once made; disabled, it lets the picture through undimmed.
        DimmingOf(*image)->setEnabled(hint.Missing);
    }
}
