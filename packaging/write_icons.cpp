// tenbrook-icons DIR SIZE...: writes the emblem as DIR/SIZExSIZE/apps/tenbrook.png for each size,
// the hicolor theme's layout. Needs no display: it only draws into images.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "ui/emblem.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tenbrook-icons DIR SIZE...\n");
        return 2;
    }
    const QImage emblem = Emblem().convertToFormat(QImage::Format_ARGB32);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "tenbrook-icons: bad size '%s'\n", argv[i]);
            return 2;
        }
        // Whole multiples keep the emblem's pixels sharp; other sizes are filtered.
        const auto mode = size % emblem.width() == 0 ? Qt::FastTransformation : Qt::SmoothTransformation;
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        const QString file = folder + QStringLiteral("/tenbrook.png");
        if (!QDir().mkpath(folder) || !emblem.scaled(size, size, Qt::IgnoreAspectRatio, mode).save(file, "PNG")) {
            std::fprintf(stderr, "tenbrook-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
