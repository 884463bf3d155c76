/*
 * Saves an indexed picture as a PNG whose name is built from the game's file and the time. The
 * folder is worked out from the environment and the home folder, then the picture is checked, the
 * folder made, the colours and rows handed to the PNG writer, and the finished file given a free
 * name. Both outcomes go back through one string: the saved path with true, a sentence for the
 * user with false.
 */
#include "ui/screenshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>
#include <vector>

#include "frontend/files/png_writer.h"
#include "frontend/files/safe_file.h"
#include "frontend/files/screenshot_name.h"
#include "frontend/files/xdg_folders.h"

namespace {

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("The screenshot %1 could not be saved: %2.").arg(QDir::toNativeSeparators(path), reason);
}

// The path's bytes go through Qt's file name decoding, the counterpart of the encodeName calls
// below.
QString PathText(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

} // namespace

QString PicturesFolder() {
    const QByteArray home = QFile::encodeName(QDir::homePath());
    // An unset variable gives a null array and is passed on as nullptr; one set but empty is
    // passed as an empty string. The arrays are named because the pointers taken from them must
    // stay valid through the calls.
    const QByteArray pictures = qgetenv("XDG_PICTURES_DIR");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    const std::filesystem::path configHome = ConfigHome(config.isNull() ? nullptr : config.constData(), home.constData());
    return QDir::cleanPath(PathText(
        ::PicturesFolder(pictures.isNull() ? nullptr : pictures.constData(), configHome, home.toStdString())));
}

QString ScreenshotFolder() {
    return PathText(::ScreenshotFolder(QFile::encodeName(PicturesFolder()).toStdString()));
}

bool SaveScreenshot(const QImage& surface, const QString& cartridgeFile, QString& savedPathOrError) {
    // The clock is read once, so the date and the time in the name belong to the same moment.
    return SaveScreenshot(surface, cartridgeFile, QDateTime::currentDateTime(), savedPathOrError);
}

bool SaveScreenshot(const QImage& surface, const QString& cartridgeFile, const QDateTime& when,
                    QString& savedPathOrError) {
    const QString folder = ScreenshotFolder();
    const QDate day = when.date();
    const QTime time = when.time();
    const std::string stem = ScreenshotStem(QFile::encodeName(cartridgeFile).toStdString(),
                                            {day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()});
    const auto pathOf = [&](int n) { return folder + QLatin1Char('/') + QFile::decodeName(ScreenshotFileName(stem, n).c_str()); };
    // Until a name is settled, failures are reported under the first candidate.
    const QString firstPath = pathOf(1);
    // The rows are read below as one palette index per byte, so other formats are turned away.
    if (surface.format() != QImage::Format_Indexed8 || surface.isNull()) {
        savedPathOrError = Failure(firstPath, QStringLiteral("there is no picture"));
        return false;
    }
    if (!QDir().mkpath(folder)) {
        savedPathOrError = Failure(firstPath, QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder)));
        return false;
    }

    // Entries past the end of a short colour table stay black.
    PngPalette palette{};
    const QList<QRgb> colours = surface.colorTable();
    for (int i = 0; i < 256 && i < colours.size(); ++i) {
        palette[i][0] = static_cast<uint8_t>(qRed(colours[i]));
        palette[i][1] = static_cast<uint8_t>(qGreen(colours[i]));
        palette[i][2] = static_cast<uint8_t>(qBlue(colours[i]));
    }
    // These point into surface itself, not into copies; each row is asked for because Qt may pad
    // its lines.
    std::vector<const uint8_t*> rows(static_cast<std::size_t>(surface.height()));
    for (int y = 0; y < surface.height(); ++y) rows[static_cast<std::size_t>(y)] = surface.constScanLine(y);

    // Written once under a temporary name, then given the first free name: no file that is
    // there is ever replaced.
    FileWriter writer;
    std::string error;
    if (!writer.Open(QFile::encodeName(firstPath).toStdString(), error)) {
        savedPathOrError = Failure(firstPath, QString::fromLocal8Bit(writer.Reason().c_str()));
        return false;
    }
    if (!WriteIndexedPng(writer.Stream(), rows.data(), surface.width(), surface.height(), palette)) {
        savedPathOrError = Failure(firstPath, QStringLiteral("the PNG could not be written"));
        return false;
    }
    for (int n = 1; n <= ScreenshotNamesPerSecond; ++n) {
        const QString path = pathOf(n);
        switch (writer.CommitAsNew(QFile::encodeName(path).toStdString(), error)) {
        case FileWriter::NewName::Done:
            savedPathOrError = path;
            return true;
        case FileWriter::NewName::Failed:
            savedPathOrError = Failure(path, QString::fromLocal8Bit(writer.Reason().c_str()));
            return false;
        case FileWriter::NewName::Taken:
            // Leaves only the switch: the loop goes on to the next number.
            break;
        }
    }
    savedPathOrError = Failure(pathOf(ScreenshotNamesPerSecond), QStringLiteral("every name of this second is taken"));
    return false;
}
