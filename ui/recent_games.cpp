/*
 * Keeps the list of recent games in the settings and shows it in a menu. Every change reads the
 * stored list, edits it and writes it back whole, so the settings hold the one true list; the menu
 * copies it into its fixed entries whenever it opens.
 */
#include "ui/recent_games.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "ui/settings.h"

namespace {

const QString RecentGamesKey = QStringLiteral("RecentGames");

void Store(const QStringList& games) {
    const auto settings = OpenSettings();
    // Qt writes an empty list as "@Invalid()"; an empty text reads back as no games.
    if (games.isEmpty())
        settings->setValue(RecentGamesKey, QString());
    else
        settings->setValue(RecentGamesKey, games);
    // Writes the list out now instead of waiting for the event loop to do it.
    settings->sync();
}

// For 1 and "/roms/A&B.bin" this gives "&1 A&&B.bin  (/roms)". Ampersands in the path are doubled
// before the number goes in front, so the digit alone becomes the shortcut.
QString MenuText(int number, const QString& path) {
    const QFileInfo file(path);
    QString text = QStringLiteral("%1  (%2)").arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The number is filled in before the path is joined on, so a "%1" in a file name stays as it
    // is.
    return QStringLiteral("&%1 ").arg(number) + text;
}

} // namespace

QStringList RecentGames() {
    QStringList games = OpenSettings()->value(RecentGamesKey).toStringList();
    // The empty text that Store writes for no games can read back as one empty entry, which goes
    // here.
    games.removeAll(QString());
    // Keeps the first of equal paths, which is the most recent.
    games.removeDuplicates();
    while (games.size() > RecentGamesLimit) games.removeLast();
    return games;
}

void NoteGameStarted(const QString& absolutePath) {
    QStringList games = RecentGames();
    // Removed first so that a path is listed once: starting C with A, B, C listed gives C, A, B.
    games.removeAll(absolutePath);
    games.prepend(absolutePath);
    while (games.size() > RecentGamesLimit) games.removeLast();
    Store(games);
}

void ForgetRecentGame(const QString& absolutePath) {
    QStringList games = RecentGames();
    if (games.removeAll(absolutePath) > 0) Store(games);
}

void ClearRecentGames() { Store({}); }

RecentMenu::RecentMenu(const QString& title, QWidget* parent, std::function<void(const QString&)> start)
    : QMenu(title, parent), Start(std::move(start)) {
    // A reference to the pointer, so that the assignment fills Games itself.
    for (QAction*& entry : Games) {
        entry = addAction(QString());
        connect(entry, &QAction::triggered, this, [this, entry] {
            const QString path = entry->data().toString(); // a copy: the entry may change during the run
            Start(path);
        });
    }
    addSeparator();
    Clear = addAction(QStringLiteral("Clear"), [] { ClearRecentGames(); });
    connect(this, &QMenu::aboutToShow, this, &RecentMenu::Refresh);
    // Fills the entries once at the start, before the menu has ever opened.
    Refresh();
}

void RecentMenu::Refresh() {
    const QStringList games = RecentGames();
    for (int i = 0; i < RecentGamesLimit; ++i) {
        QAction* entry = Games[static_cast<std::size_t>(i)];
        const bool used = i < games.size();
        // Entries past the end of the list are hidden and emptied rather than deleted, ready for
        // later games.
        entry->setVisible(used);
        entry->setData(used ? games[i] : QString());
        entry->setText(used ? MenuText(i + 1, games[i]) : QString());
    }
    Clear->setEnabled(!games.isEmpty());
}
