#include "ui/settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "frontend/files/xdg_folders.h"

namespace {

SettingsReport* ActiveReport = nullptr;

// QSettings says only that access failed: a trial write in the same place gives the reason.
QString WhyNotWritable(const QString& fileName) {
    const QFileInfo file(fileName);
    if (!QFileInfo(file.path()).isDir())
        return QStringLiteral("its folder %1 cannot be made").arg(QDir::toNativeSeparators(file.path()));
    if (file.isDir()) return QStringLiteral("a folder has its name");
    QSaveFile trial(fileName);
    if (!trial.open(QIODevice::WriteOnly)) return trial.errorString();
    trial.cancelWriting();
    return QStringLiteral("the file could not be written");
}

void ReportWriteFailure(const QString& fileName) {
    const QString text = QStringLiteral("Settings cannot be saved in %1: %2. Changes last until the player closes.")
                             .arg(QDir::toNativeSeparators(fileName), WhyNotWritable(fileName));
    std::fprintf(stderr, "tenbrook: %s\n", text.toLocal8Bit().constData());
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QCoreApplication::closingDown()) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false); // a game may be running: it goes on
    box->setObjectName(QStringLiteral("SettingsWriteReport"));
    box->show();
}

} // namespace

void SettingsReport::WriteFailed(const QString& fileName) {
    if (Done) return;
    Done = true;
    ReportWriteFailure(fileName);
}

void UseSettingsReport(SettingsReport* report) { ActiveReport = report; }

void SettingsWriter::operator()(QSettings* settings) const {
    settings->sync();
    if (settings->status() == QSettings::AccessError) {
        if (ActiveReport)
            ActiveReport->WriteFailed(settings->fileName());
        else
            ReportWriteFailure(settings->fileName());
    }
    delete settings;
}

SettingsHandle OpenSettings() {
    const std::filesystem::path configHome = ConfigHome(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (configHome.empty()) // no home folder at all: Qt's own choice of place
        return SettingsHandle(new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tenbrook"),
                                            QStringLiteral("Tenbrook")));
    return SettingsHandle(new QSettings(QFile::decodeName(SettingsFile(configHome).c_str()), QSettings::IniFormat));
}

bool SettingsWriteReported() { return ActiveReport && ActiveReport->Reported(); }
