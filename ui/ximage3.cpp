/*
 * Keeps a set of 8-bit indexed images, each with a palette record and a table of row pointers
 * under the same index. ResizeBmp allocates the pixels and rebuilds the pointers, so row pointers
 * taken earlier are stale after it. ColourTable is shared: changing it, as LoadPalette does, shows
 * on a surface only once AssignPalette copies it there.
 */
#include "ui/ximage3.h"

#include <QFileDialog>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "frontend/files/palette_file.h"
#include "frontend/display/surface.h"
#include "ui/dialog_options.h"

// Surfaces start as null images with empty row tables until ResizeBmp is called for them. Indexes
// are not checked and must lie in 0 to count - 1.
TXImage3::TXImage3(QWidget* owner, int count)
    : QWidget(owner), SurfaceCount(count), Surfaces(static_cast<std::size_t>(count)),
      LogPalettes(static_cast<std::size_t>(count)), RowTables(static_cast<std::size_t>(count)) {}

void TXImage3::ResizeBmp(int index, int width, int height) {
    const SurfaceSize size = RoundSurfaceSize(width, height);
    QImage& old = Surfaces[static_cast<std::size_t>(index)];
    QImage resized(size.Width, size.Height, QImage::Format_Indexed8);
    resized.fill(0);
    if (!old.isNull()) {
        resized.setColorTable(old.colorTable());
        const int rows = std::min(old.height(), size.Height);
        // One byte is one pixel here. Going from 320 x 300 to 200 x 400 keeps 300 rows of 200
        // bytes; the remaining rows stay at index 0.
        const auto bytes = static_cast<std::size_t>(std::min(old.width(), size.Width));
        for (int y = 0; y < rows; ++y) std::memcpy(resized.scanLine(y), old.constScanLine(y), bytes);
    } else {
        resized.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
    }
    old = std::move(resized);
    auto& table = RowTables[static_cast<std::size_t>(index)];
    table.assign(static_cast<std::size_t>(size.Height), nullptr);
    // Taken after the move, when the image is the sole owner of its pixels, so bits() does not
    // detach and the pointers stay valid.
    BuildRowTable(old.bits(), old.bytesPerLine(), size.Height, table.data());
}

void TXImage3::AssignPalette(int index) {
    LogPalette& palette = LogPalettes[static_cast<std::size_t>(index)];
    QList<QRgb> colours(256);
    for (int n = 0; n < 256; ++n) {
        palette.Entries[n][0] = ColourTable[n][0];
        palette.Entries[n][1] = ColourTable[n][1];
        palette.Entries[n][2] = ColourTable[n][2];
        palette.Entries[n][3] = 0;
        colours[n] = qRgb(ColourTable[n][0], ColourTable[n][1], ColourTable[n][2]);
    }
    QImage& surface = Surfaces[static_cast<std::size_t>(index)];
    // The surface is never shared, so this keeps its pixels where the row table points.
    if (!surface.isNull()) surface.setColorTable(colours);
}

void TXImage3::LoadPalette() {
    QFileDialog dialog(this, QStringLiteral("Open Palette File"));
    dialog.setOptions(FileDialogOptions);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("Palette files (*.pal)"));
    dialog.selectFile(PaletteFile.isEmpty() ? QStringLiteral("color1.pal") : PaletteFile);
    // Cancelling leaves both PaletteFile and ColourTable as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    PaletteFile = dialog.selectedFiles().constFirst();
    uint8_t bytes[sizeof ColourTable];
    const std::size_t got = ReadPaletteFile(QFile::encodeName(PaletteFile).constData(), bytes, sizeof bytes);
    std::memcpy(&ColourTable[0][0], bytes, got); // bytes the file lacks keep their value
}

void TXImage3::SetFontAngle(QPainter& canvas, int angle) {
    // Qt turns the coordinate system rather than the font: rotate clockwise-positive.
    canvas.rotate(-angle / 10.0);
}

void TXImage3::SetUpDisplaySurface() {
    setFixedSize(1, 1);
    // The surface must exist before AssignPalette, which skips null images; the later resize
    // carries pixels and colours over.
    ResizeBmp(0, SurfaceWidth, SurfaceHeight);
    FillColourTable(ColourTable);
    AssignPalette(0);
    ResizeBmp(0, SurfaceWidth, SurfaceHeight);
}
