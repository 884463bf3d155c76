// The first run: Options > Games Folder... and its setting, File > Load's folder and filter, and
// the catalogue's tiles from the keyboard.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "core/machine.h"
#include "ui/games_folder.h"
#include "ui/run_loop.h"
#include "ui_test_support.h"

namespace {

class FirstRun : public PlayerWindows {
protected:
    void SetUp() override {
        PlayerWindows::SetUp();
        ASSERT_TRUE(QDir(StartDir.path()).mkpath(QStringLiteral("games")) &&
                    QDir(StartDir.path()).mkpath(QStringLiteral("elsewhere")));
        Games = QDir(StartDir.filePath(QStringLiteral("games"))).canonicalPath();
        Elsewhere = QDir(StartDir.filePath(QStringLiteral("elsewhere"))).canonicalPath();
    }
    // The program ends and starts again in the same working directory.
    void Restart() {
        About.reset();
        Display.reset();
        Main.reset();
        QDir::setCurrent(StartDir.path()); // a game's run moved it to its file's folder
        Main = std::make_unique<TForm1>();
        Display = std::make_unique<TForm2>();
        About = std::make_unique<TAboutBox>();
        Main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    }
    // Runs a game until a few frames are drawn, then ends it; returns the game window's caption.
    QString RunAndEnd(const std::function<void()>& start) {
        QString caption;
        When([] { return Session().Running() && Machine.FrameCounter >= 3; }, [this, &caption] {
            caption = Display->windowTitle();
            SendKey(Display.get(), Qt::Key_Escape, true);
        });
        start();
        return caption;
    }
    // The folder File > Load opens in, and its filters; the dialog is cancelled.
    std::pair<QString, QStringList> LoadDialogShown() {
        std::pair<QString, QStringList> shown;
        AnswerFileDialog = [&shown](QFileDialog* dialog) {
            shown = {QDir(dialog->directory()).canonicalPath(), dialog->nameFilters()};
            dialog->reject();
        };
        Main->Load1->trigger();
        return shown;
    }

    QString Games, Elsewhere;
};

TEST_F(FirstRun, GamesFolderChoosesTheCataloguesFolderAndKeepsItButGamesWinsForOneRun) {
    const QList<QAction*> options = Main->menuBar()->actions()[1]->menu()->actions();
    ASSERT_EQ(options.size(), 4); // the last, Input Delay, is the netplay's
    EXPECT_EQ(options[2], Main->GamesFolder1);
    EXPECT_EQ(Main->GamesFolder1->text(), QStringLiteral("&Games Folder..."));

    QFile game(Games + QStringLiteral("/airseaba.bin"));
    ASSERT_TRUE(game.open(QIODevice::WriteOnly));
    game.write(VsyncCartridge(0x84));
    game.close();
    AnswerFileDialog = [this](QFileDialog* dialog) {
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        ChooseInDialog(dialog, Games);
    };
    Main->GamesFolder1->trigger();
    EXPECT_EQ(Main->StartDirectory, Games);
    EXPECT_EQ(RunAndEnd([] { ClickSlot(1); }), QStringLiteral("Air-Sea Battle (Atari)"));
    EXPECT_TRUE(Messages.isEmpty());

    Restart();
    EXPECT_EQ(Main->StartDirectory, Games); // kept
    EXPECT_EQ(LoadDialogShown().first, Games); // File > Load starts there too, at first
    Main->UseGamesDirectory(Elsewhere); // --games
    EXPECT_EQ(Main->StartDirectory, Elsewhere);
    Restart();
    EXPECT_EQ(Main->StartDirectory, Games); // --games was for its run only

    ASSERT_TRUE(QDir(Games).removeRecursively()); // a kept folder that has gone
    Restart();
    EXPECT_EQ(Main->StartDirectory, QDir(StartDir.path()).canonicalPath());
}

TEST_F(FirstRun, FileLoadStartsInTheLastFolderUsedAndOffersBinA26AndAllFiles) {
    const auto [first, filters] = LoadDialogShown();
    EXPECT_EQ(first, QDir(StartDir.path()).canonicalPath()); // the games folder
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Binary files (*.bin *.a26)"), QStringLiteral("All files (*)")}));

    const QString a26 = Elsewhere + QStringLiteral("/orchard.a26");
    QFile file(a26);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(VsyncCartridge(0x84));
    file.close();
    const QString caption = RunAndEnd([this, a26] {
        AnswerFileDialog = [a26](QFileDialog* dialog) { ChooseInDialog(dialog, a26); };
        Main->Load1->trigger();
    });
    EXPECT_EQ(caption, QStringLiteral("orchard.a26"));
    EXPECT_TRUE(Messages.isEmpty());

    EXPECT_EQ(LoadDialogShown().first, Elsewhere);
    Restart();
    EXPECT_EQ(LoadDialogShown().first, Elsewhere); // kept for the next start
}

TEST_F(FirstRun, ArrowKeysMoveAmongTheTilesAndEnterStartsOne) {
    WriteCartridge("deadduck.bin", VsyncCartridge(0x84)); // group 1, slot 10
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    Main->Image[0]->setFocus();
    struct Step {
        Qt::Key Key;
        int FocusedSlot; // 0: the tabs
    };
    const Step steps[] = {
        {Qt::Key_Right, 2}, {Qt::Key_Down, 6}, {Qt::Key_Down, 10}, {Qt::Key_Down, 10}, // the bottom row stays
        {Qt::Key_Left, 9},  {Qt::Key_Left, 9}, {Qt::Key_Up, 5},    {Qt::Key_Right, 6},
        {Qt::Key_Up, 2},    {Qt::Key_Up, 0},
    };
    for (const Step& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.Key);
        QWidget* expected = step.FocusedSlot ? static_cast<QWidget*>(Main->Image[static_cast<std::size_t>(step.FocusedSlot - 1)])
                                             : static_cast<QWidget*>(&Main->TabControl1.Tabs);
        EXPECT_EQ(QApplication::focusWidget(), expected) << step.Key;
    }
    Main->Image[9]->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(RunAndEnd([this, key] { QTest::keyClick(Main->Image[9], key); }), QStringLiteral("Deadly Duck (Sirius)"));
        Main->Image[9]->setFocus();
    }
    EXPECT_TRUE(Messages.isEmpty());
}

} // namespace
