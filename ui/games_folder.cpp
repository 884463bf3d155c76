/*
 * Keeps two folders in the settings, the games folder and the load dialog's last one, and lets the
 * user choose the first. Both go through KeptFolder and Keep, which differ only by key.
 */
#include "ui/games_folder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "ui/dialog_options.h"
#include "ui/main_window.h"
#include "ui/settings.h"

namespace {

const QString GamesFolderKey = QStringLiteral("Catalogue/GamesFolder");
const QString LoadFolderKey = QStringLiteral("Catalogue/LoadFolder");

QString KeptFolder(const QString& key) {
    const QString folder = OpenSettings()->value(key).toString();
    // A folder deleted or unmounted since reads as empty, the same as one never kept; the setting
    // itself stays, so the folder counts again when it is back.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void Keep(const QString& key, const QString& folder) {
    // Absolute, so that the entry does not depend on the working directory of a later start.
    OpenSettings()->setValue(key, QDir(folder).absolutePath());
}

} // namespace

QString KeptGamesFolder() { return KeptFolder(GamesFolderKey); }
void KeepGamesFolder(const QString& folder) { Keep(GamesFolderKey, folder); }

QString LoadDialogFolder(const QString& gamesFolder) {
    const QString last = KeptFolder(LoadFolderKey);
    return last.isEmpty() ? gamesFolder : last;
}
void KeepLoadFolder(const QString& folder) { Keep(LoadFolderKey, folder); }

void ChooseGamesFolder(TForm1& window) {
    QFileDialog dialog(&window, QStringLiteral("Games Folder"), window.StartDirectory);
    dialog.setOptions(FileDialogOptions | QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Cancelling leaves both the window's folder and the kept one as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString folder = dialog.selectedFiles().constFirst();
    if (!QFileInfo(folder).isDir()) return;
    window.UseGamesDirectory(folder);
    KeepGamesFolder(folder);
}
