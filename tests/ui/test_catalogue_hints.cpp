#include <QFileDialog>
#include <QGraphicsEffect>
#include <QTest>

#include "core/machine.h"
#include "ui/run_loop.h"
#include "ui_test_support.h"

namespace {

double MeanGrey(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
    return sum / (image.width() * image.height());
}

class CatalogueHints : public PlayerWindows {
protected:
    void SetUp() override {
        PlayerWindows::SetUp();
        WriteCartridge("airseaba.bin", VsyncCartridge(0x84)); // group 1, slot 1; slot 2 (airlock.bin) is missing
        Main->TabControl1Change();
    }
    bool Dimmed(int slot) const {
        const QGraphicsEffect* effect = Main->Image[slot - 1]->graphicsEffect();
        return effect && effect->isEnabled();
    }
    QString Tip(int slot) const { return Main->Image[slot - 1]->toolTip(); }
    // What the tab control shows where the slot is.
    QImage Shown(int slot) const {
        return Main->TabControl1.grab(Main->Image[slot - 1]->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage Thumbnail(int picture) const {
        return Main->ImageList1[picture].toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(CatalogueHints, TooltipsNameGameFileAndFolderAndMissingFilesAreDimmed) {
    const QString folder = QDir::toNativeSeparators(StartDir.path());
    EXPECT_EQ(Tip(1), QStringLiteral("Air-Sea Battle (Atari)\nFile: airseaba.bin\nFolder: ") + folder);
    EXPECT_FALSE(Dimmed(1));
    EXPECT_EQ(Tip(2), QStringLiteral("Airlock (Data Age)\nFile: airlock.bin\nFolder: ") + folder +
                          QStringLiteral("\nThe file is missing from this folder."));
    EXPECT_TRUE(Dimmed(2));
    // Drawn as it says: the present game's thumbnail unchanged, the missing one darker.
    EXPECT_EQ(Shown(1), Thumbnail(0));
    const QImage dimmed = Shown(2), plain = Thumbnail(1);
    EXPECT_NE(dimmed, plain);
    EXPECT_LT(MeanGrey(dimmed), MeanGrey(plain) * 0.8);
}

TEST_F(CatalogueHints, AFolderNamedLikeTheFileCountsAsMissing) {
    ASSERT_TRUE(QDir(StartDir.path()).mkdir(QStringLiteral("airlock.bin")));
    Main->TabControl1Change();
    EXPECT_TRUE(Dimmed(2));
}

TEST_F(CatalogueHints, TilesAreCheckedAgainOnTabChangeAndActivation) {
    Main->TabControl1.Tabs.setCurrentIndex(1);
    EXPECT_TRUE(Dimmed(1)); // galaga.bin
    EXPECT_TRUE(Tip(1).startsWith(QStringLiteral("Galaga\nFile: galaga.bin\n")));
    WriteCartridge("galaga.bin", VsyncCartridge(0x84));
    ASSERT_TRUE(QFile::remove(StartDir.filePath(QStringLiteral("airseaba.bin"))));
    EXPECT_TRUE(Dimmed(1)); // not looked at yet

    // Another window becomes active, then the main window again.
    Display->show();
    Display->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Display.get()));
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    EXPECT_FALSE(Dimmed(1));

    Main->TabControl1.Tabs.setCurrentIndex(0);
    EXPECT_TRUE(Dimmed(1)); // airseaba.bin has gone
}

TEST_F(CatalogueHints, ADimmedTileStillTriesToLoadItsFile) {
    ClickSlot(2);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("File not found!")});
    EXPECT_FALSE(Session().Running());
    EXPECT_FALSE(Display->isVisible());
}

TEST_F(CatalogueHints, AnotherGamesDirectoryIsWhereTheCatalogueLooksAndTheDialogOpens) {
    QTemporaryDir games;
    ASSERT_TRUE(games.isValid());
    QFile file(games.filePath(QStringLiteral("airlock.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(VsyncCartridge(0x1E));
    file.close();

    Main->UseGamesDirectory(games.path() + QStringLiteral("/."));
    EXPECT_EQ(Main->StartDirectory, games.path());
    EXPECT_EQ(Main->OpenDialog1.directory().absolutePath(), games.path());
    EXPECT_TRUE(Dimmed(1)); // airseaba.bin is only in the old folder
    EXPECT_FALSE(Dimmed(2));
    EXPECT_TRUE(Tip(2).contains(QStringLiteral("\nFolder: ") + QDir::toNativeSeparators(games.path())));

    When([] { return Session().Running() && Machine.FrameCounter >= 3; }, [this, &games] {
        EXPECT_EQ(Display->windowTitle(), QStringLiteral("Airlock (Data Age)"));
        EXPECT_EQ(QDir::currentPath(), games.path());
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    ClickSlot(2);
    EXPECT_TRUE(Messages.isEmpty());
    ClickSlot(1);
    EXPECT_EQ(Messages, QStringList{QStringLiteral("File not found!")});
}

} // namespace
