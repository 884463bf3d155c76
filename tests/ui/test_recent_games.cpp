/*
 * Checks the list of recent games from both ends: as it is kept, through RecentGames() and the
 * text of the settings file, and as the File menu's submenu shows it after a refresh. Several
 * tests fill the list with NoteGameStarted() alone and need no cartridge files; the others start
 * games by a catalogue click, File > Load or an entry of the list. Such a start returns only when
 * the run has ended, so checks on a running game, and the Escape that ends it, are queued with
 * When() beforehand.
 */
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

#include "core/machine.h"
#include "ui/recent_games.h"
#include "ui/run_loop.h"
#include "ui/settings.h"
#include "ui_test_support.h"

namespace {

class RecentGameList : public PlayerWindows {
protected:
    // Makes only a name in the start directory; no file is written.
    QString Path(int n) const { return StartDir.filePath(QStringLiteral("game%1.bin").arg(n)); }
    // The game entries the submenu shows, top first, as it shows them when opened.
    QStringList Shown() const {
        // The submenu is never opened here, so its entries have to be brought up to date by hand.
        Main->Recent1->Refresh();
        QStringList paths;
        // Entries without a game are hidden, not removed, and must be skipped. The full path is in
        // the entry's data; its text is only for reading.
        for (QAction* entry : Main->Recent1->Games)
            if (entry->isVisible()) paths << entry->data().toString();
        return paths;
    }
    // Reads the file itself and not a settings object, which could answer from memory. Gives an
    // empty string if the file can't be opened.
    static QString SettingsText() {
        QFile file(OpenSettings()->fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static bool Running() { return Session().Running() && Machine.FrameCounter >= 3; }
    // Triggers the entry for path and returns when the run it started ends.
    void Choose(const QString& path) {
        Main->Recent1->Refresh();
        // Returning along with trigger() leaves the loop before the entries are looked at again,
        // as the start may have reordered the list.
        for (QAction* entry : Main->Recent1->Games)
            if (entry->isVisible() && entry->data().toString() == path) return entry->trigger();
        ADD_FAILURE() << "no entry for " << path.toStdString();
    }
};

TEST_F(RecentGameList, SitsBetweenLoadAndExitOfTheFileMenu) {
    const QList<QAction*> entries = Main->menuBar()->actions().constFirst()->menu()->actions();
    // An assertion, because the lines below index up to entry 5.
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0], Main->Load1);
    EXPECT_EQ(entries[1]->menu(), Main->Recent1);
    EXPECT_EQ(entries[1]->text(), QStringLiteral("&Recent"));
    EXPECT_EQ(entries[2], Main->SaveState1); // the state entries between Recent and Exit
    EXPECT_EQ(entries[3], Main->LoadState1);
    EXPECT_EQ(entries[4]->text(), QStringLiteral("&Netplay")); // and the netplay's before Exit
    EXPECT_EQ(entries[5], Main->Exit1);
}

TEST_F(RecentGameList, MostRecentFirstAtMostEightARestartedGameMovesUpAndClearEmptiesIt) {
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_FALSE(Main->Recent1->Clear->isEnabled());
    // Ten starts for eight places: games 1 and 2, the oldest, drop out.
    for (int n = 1; n <= 10; ++n) NoteGameStarted(Path(n));
    const QStringList newestEight{Path(10), Path(9), Path(8), Path(7), Path(6), Path(5), Path(4), Path(3)};
    EXPECT_EQ(RecentGames(), newestEight);
    EXPECT_EQ(Shown(), newestEight);
    // The ampersand makes the digit the entry's shortcut; the file's name and its directory
    // follow.
    EXPECT_EQ(Main->Recent1->Games[0]->text(),
              QStringLiteral("&1 game10.bin  (%1)").arg(QDir::toNativeSeparators(StartDir.path())));

    // Game 5 was sixth. It moves to the top and leaves no second copy, so the count stays at eight
    // and game 3 is not pushed out.
    NoteGameStarted(Path(5));
    EXPECT_EQ(Shown(), (QStringList{Path(5), Path(10), Path(9), Path(8), Path(7), Path(6), Path(4), Path(3)}));

    const QList<QAction*> entries = Main->Recent1->actions();
    EXPECT_EQ(entries.last(), Main->Recent1->Clear);
    EXPECT_EQ(Main->Recent1->Clear->text(), QStringLiteral("Clear"));
    EXPECT_TRUE(Main->Recent1->Clear->isEnabled());
    Main->Recent1->Clear->trigger();
    EXPECT_TRUE(RecentGames().isEmpty());
    EXPECT_TRUE(Shown().isEmpty());
    // An empty list on disk, which a person can read, not Qt's mark of a missing value.
    const QString text = SettingsText();
    // Nothing may follow the equals sign on the line. The pattern takes the key at the start of
    // the file or of a line, and either kind of line ending.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|\\n)RecentGames=\\r?\\n")).match(text).hasMatch()) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("@Invalid"))) << text.toStdString();
    NoteGameStarted(Path(1)); // and the list grows again from it
    EXPECT_EQ(RecentGames(), QStringList{Path(1)});
}

TEST_F(RecentGameList, AnAmpersandInANameIsShownNotTakenAsAShortcut) {
    NoteGameStarted(StartDir.filePath(QStringLiteral("salt&pepper.bin")));
    Main->Recent1->Refresh();
    // Qt shows a doubled ampersand as one; a single one would vanish and make the p a shortcut.
    EXPECT_TRUE(Main->Recent1->Games[0]->text().startsWith(QStringLiteral("&1 salt&&pepper.bin  (")));
}

TEST_F(RecentGameList, SurvivesARestart) {
    NoteGameStarted(Path(1));
    NoteGameStarted(Path(2));
    EXPECT_TRUE(SettingsText().contains(Path(2))); // on disk, not only in this process
    About.reset();
    Display.reset();
    Main.reset();
    Main = std::make_unique<TForm1>();
    Display = std::make_unique<TForm2>();
    About = std::make_unique<TAboutBox>();
    EXPECT_EQ(Shown(), (QStringList{Path(2), Path(1)}));
}

TEST_F(RecentGameList, CatalogueAndFileLoadStartsAreNotedWhileTheGameRuns) {
    WriteCartridge("airseaba.bin", VsyncCartridge(0x84));
    const QString catalogueFile = StartDir.filePath(QStringLiteral("airseaba.bin"));
    When([] { return Running(); }, [this, catalogueFile] {
        // Read during the run, so a game noted only at its end would fail here.
        EXPECT_TRUE(SettingsText().contains(catalogueFile)) << SettingsText().toStdString();
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    ClickSlot(1);

    const QString loaded = QStringLiteral(TENBROOK_CARTRIDGE_DIR "/playfield.bin");
    // Set before the trigger, which returns only after both the dialog and the run.
    AnswerFileDialog = [loaded](QFileDialog* dialog) { ChooseInDialog(dialog, loaded); };
    When([] { return Running(); }, [this, loaded] {
        EXPECT_TRUE(SettingsText().contains(loaded));
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    Main->Load1->trigger();
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(RecentGames(), (QStringList{loaded, catalogueFile}));

    ClickSlot(2); // airlock.bin is missing: nothing started, nothing noted
    EXPECT_EQ(RecentGames(), (QStringList{loaded, catalogueFile}));
}

TEST_F(RecentGameList, AnEntryStartsLikeFileLoad) {
    // The game lies outside the start directory, so the check of the current directory can tell
    // that the entry's own directory was entered.
    QTemporaryDir elsewhere;
    const QString game = elsewhere.filePath(QStringLiteral("playfield.bin"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TENBROOK_CARTRIDGE_DIR "/playfield.bin"), game));
    NoteGameStarted(game);
    // Puts another game on top, so that choosing the first one has to move it up from second
    // place.
    NoteGameStarted(Path(1));
    When([] { return Running(); }, [this, &elsewhere] {
        EXPECT_TRUE(Display->isVisible());
        EXPECT_EQ(Display->windowTitle(), QStringLiteral("playfield.bin"));
        EXPECT_EQ(QDir::currentPath(), elsewhere.path());
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    Choose(game);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_FALSE(Session().Running());
    EXPECT_EQ(RecentGames(), (QStringList{game, Path(1)}));
}

TEST_F(RecentGameList, AVanishedFileIsNotFoundAndLeavesTheListAnUnloadableOneStays) {
    // This file exists but can't be loaded, unlike game 1, which doesn't exist at all.
    WriteCartridge("odd.bin", QByteArray(1000, '\0'));
    const QString odd = StartDir.filePath(QStringLiteral("odd.bin"));
    NoteGameStarted(odd);
    NoteGameStarted(Path(1)); // never written
    NoteGameStarted(Path(2));

    Choose(Path(1));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("File not found!")});
    // The title already names the missing file, although no frame was run.
    EXPECT_EQ(Display->windowTitle(), QStringLiteral("game1.bin"));
    EXPECT_EQ(Frames(), 0);
    EXPECT_EQ(RecentGames(), (QStringList{Path(2), odd}));
    EXPECT_FALSE(SettingsText().contains(QStringLiteral("game1.bin")));

    // Messages adds up over the test, and the next check compares the whole list.
    Messages.clear();
    Choose(odd);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Unsupported ROM size!")});
    // The refused file also keeps its second place: a failed start does not move an entry up.
    EXPECT_EQ(RecentGames(), (QStringList{Path(2), odd}));
}

} // namespace
