// File > Recent: the last cartridges started from any source, most recent first, kept in the
// settings as absolute paths.
#pragma once

#include <QString>
#include <QStringList>

#include <QMenu>

#include <array>
#include <functional>

inline constexpr int RecentGamesLimit = 8;

QStringList RecentGames();
// Puts the path at the top (moving it there if listed) and drops what falls below the limit.
void NoteGameStarted(const QString& absolutePath);
void ForgetRecentGame(const QString& absolutePath);
void ClearRecentGames();

// The File > Recent submenu: one entry per game ("&1 name  (folder)"), then "Clear". Its entries
// are made once and brought up to date from the settings each time it opens, so none is ever
// deleted while a game it started runs.
class RecentMenu : public QMenu {
public:
    // Choosing a game calls start with its path.
    RecentMenu(const QString& title, QWidget* parent, std::function<void(const QString&)> start);
    void Refresh();

    std::array<QAction*, RecentGamesLimit> Games{};
    QAction* Clear = nullptr;

private:
    std::function<void(const QString&)> Start;
};
