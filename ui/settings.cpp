#include "ui/settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "frontend/files/settings_file.h"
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

void ShowBox(const QString& text, const char* name);

void ReportWriteFailure(const QString& fileName) {
    ShowBox(QStringLiteral("Settings cannot be saved in %1: %2. Changes last until the player closes.")
                .arg(QDir::toNativeSeparators(fileName), WhyNotWritable(fileName)),
            "SettingsWriteReport");
}

void ShowBox(const QString& text, const char* name) {
    std::fprintf(stderr, "tenbrook: %s\n", text.toLocal8Bit().constData());
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QCoreApplication::closingDown()) return;
    auto* box = new QMessageBox(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false); // a game may be running: it goes on
    box->setObjectName(QLatin1String(name));
    box->show();
}

// The settings of the file at path, set aside first when it is not one the player can use.
// When it cannot be moved the run keeps its settings in a scratch file of its own instead, so
// that the junk is neither parsed nor written over.
std::unique_ptr<QSettings> OpenChecked(const std::filesystem::path& path) {
    const std::string unusable = UnusableSettingsFile(path);
    if (unusable.empty()) return std::make_unique<QSettings>(QFile::decodeName(path.c_str()), QSettings::IniFormat);
    const QString shown = QDir::toNativeSeparators(QFile::decodeName(path.c_str()));
    std::string error;
    if (SetSettingsFileAside(path, error)) {
        ShowBox(QStringLiteral("The settings file %1 could not be used (%2). It was moved to %3, and the player "
                               "starts with the default settings.")
                    .arg(shown, QString::fromStdString(unusable),
                         QDir::toNativeSeparators(QFile::decodeName(SetAsidePath(path).c_str()))),
                "SettingsSetAside");
        return std::make_unique<QSettings>(QFile::decodeName(path.c_str()), QSettings::IniFormat);
    }
    ShowBox(QStringLiteral("The settings file %1 could not be used (%2) and could not be moved aside (%3). The "
                           "player uses the default settings, and changes last until it closes.")
                .arg(shown, QString::fromStdString(unusable), QString::fromStdString(error)),
            "SettingsSetAside");
    static QTemporaryDir scratch;
    return std::make_unique<QSettings>(scratch.filePath(QStringLiteral("Tenbrook.conf")), QSettings::IniFormat);
}

// QSettings keeps the first error it met for good: after one the object is made again (its file
// checked again) once no handle holds it, so that every write's failure is seen, as is junk
// another program wrote meanwhile. What a failed write held goes with it.
struct SharedSettings {
    std::filesystem::path Path;
    std::unique_ptr<QSettings> Settings;
    int Handles = 0;
    bool Failed = false;
};

SharedSettings& TheShared() {
    static SharedSettings shared;
    return shared;
}

QSettings& Shared() {
    SharedSettings& shared = TheShared();
    const std::filesystem::path configHome = ConfigHome(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    const std::filesystem::path path = configHome.empty() ? std::filesystem::path() : SettingsFile(configHome);
    if (!shared.Settings || path != shared.Path || (shared.Failed && shared.Handles == 0)) {
        shared.Failed = false;
        shared.Settings.reset(); // written at its destruction
        shared.Path = path;
        shared.Settings = path.empty() // no home folder at all: Qt's own choice of place
                              ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                            QStringLiteral("Tenbrook"), QStringLiteral("Tenbrook"))
                              : OpenChecked(path);
    }
    return *shared.Settings;
}

} // namespace

void SettingsReport::WriteFailed(const QString& fileName) {
    if (Done) return;
    Done = true;
    ReportWriteFailure(fileName);
}

void UseSettingsReport(SettingsReport* report) { ActiveReport = report; }

void SettingsWriter::operator()(QSettings* settings) const {
    SharedSettings& shared = TheShared();
    --shared.Handles;
    settings->sync();
    if (settings->status() != QSettings::NoError) shared.Failed = true;
    if (settings->status() == QSettings::AccessError) {
        if (ActiveReport)
            ActiveReport->WriteFailed(settings->fileName());
        else
            ReportWriteFailure(settings->fileName());
    }
}

SettingsHandle OpenSettings() {
    QSettings& settings = Shared();
    ++TheShared().Handles;
    return SettingsHandle(&settings);
}

bool SettingsWriteReported() { return ActiveReport && ActiveReport->Reported(); }
