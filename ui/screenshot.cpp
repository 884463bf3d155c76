#include "ui/screenshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontend/files/png_writer.h"

namespace {

QString BaseName(const QString& cartridgeFile) {
    QString name = QFileInfo(cartridgeFile).fileName();
    if (name.endsWith(QStringLiteral(".bin"), Qt::CaseInsensitive)) name.chop(4);
    return name.isEmpty() ? QStringLiteral("tenbrook") : name;
}

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("The screenshot %1 could not be saved: %2.").arg(QDir::toNativeSeparators(path), reason);
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Opens a file of this name that did not exist before; the first free of NAME, NAME-2, NAME-3...
std::FILE* OpenNewFile(const QString& folder, const QString& stem, QString& path, int& error) {
    for (int n = 1;; ++n) {
        path = folder + QLatin1Char('/') + stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) +
               QStringLiteral(".png");
        if (std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wbx")) return file;
        error = errno;
        if (error != EEXIST || n >= 1000) return nullptr;
    }
}

// "$HOME/..." as user-dirs.dirs writes it; anything else as it stands.
QString WithHome(QString value) {
    const QString home = QStringLiteral("$HOME");
    if (value == home || value.startsWith(home + QLatin1Char('/'))) value.replace(0, home.size(), QDir::homePath());
    return value;
}

// The XDG_PICTURES_DIR line of user-dirs.dirs; a null string when there is none.
QString PicturesLineOfUserDirs() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    QFile file(config + QStringLiteral("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray key = "XDG_PICTURES_DIR=";
    QString value;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.startsWith(key)) continue;
        QByteArray quoted = line.mid(key.size());
        if (quoted.size() >= 2 && quoted.startsWith('"') && quoted.endsWith('"')) quoted = quoted.mid(1, quoted.size() - 2);
        value = QFile::decodeName(quoted);
        if (value.isNull()) value = QLatin1String(""); // present, and empty
    }
    return value;
}

} // namespace

QString PicturesFolder() {
    QString folder = QFile::decodeName(qgetenv("XDG_PICTURES_DIR"));
    if (folder.isEmpty()) folder = PicturesLineOfUserDirs();
    folder = WithHome(folder);
    if (folder.isEmpty() || QDir::isRelativePath(folder)) return QDir::homePath() + QStringLiteral("/Pictures");
    return QDir::cleanPath(folder);
}

QString ScreenshotFolder() { return PicturesFolder() + QStringLiteral("/Tenbrook"); }

bool SaveScreenshot(const QImage& surface, const QString& cartridgeFile, QString& savedPathOrError) {
    return SaveScreenshot(surface, cartridgeFile, QDateTime::currentDateTime(), savedPathOrError);
}

bool SaveScreenshot(const QImage& surface, const QString& cartridgeFile, const QDateTime& when,
                    QString& savedPathOrError) {
    const QString folder = ScreenshotFolder();
    const QString stem = BaseName(cartridgeFile) + when.toString(QStringLiteral("-yyyyMMdd-HHmmss"));
    const QString firstPath = folder + QLatin1Char('/') + stem + QStringLiteral(".png");
    if (surface.format() != QImage::Format_Indexed8 || surface.isNull()) {
        savedPathOrError = Failure(firstPath, QStringLiteral("there is no picture"));
        return false;
    }
    if (!QDir().mkpath(folder)) {
        savedPathOrError = Failure(firstPath, QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder)));
        return false;
    }

    PngPalette palette{};
    const QList<QRgb> colours = surface.colorTable();
    for (int i = 0; i < 256 && i < colours.size(); ++i) {
        palette[i][0] = static_cast<uint8_t>(qRed(colours[i]));
        palette[i][1] = static_cast<uint8_t>(qGreen(colours[i]));
        palette[i][2] = static_cast<uint8_t>(qBlue(colours[i]));
    }
    std::vector<const uint8_t*> rows(static_cast<std::size_t>(surface.height()));
    for (int y = 0; y < surface.height(); ++y) rows[static_cast<std::size_t>(y)] = surface.constScanLine(y);

    QString path;
    int error = 0;
    std::FILE* file = OpenNewFile(folder, stem, path, error);
    if (!file) {
        savedPathOrError = Failure(path, SystemReason(error));
        return false;
    }
    errno = 0;
    const bool written = WriteIndexedPng(file, rows.data(), surface.width(), surface.height(), palette);
    error = written ? 0 : errno;
    const bool closed = std::fclose(file) == 0;
    if (!closed && error == 0) error = errno;
    if (!written || !closed) {
        QFile::remove(path);
        savedPathOrError = Failure(path, error != 0 ? SystemReason(error) : QStringLiteral("the PNG could not be written"));
        return false;
    }
    savedPathOrError = path;
    return true;
}
