/*
 * Checks the main window's picture tiles, its two state menu entries and the palette loading of
 * its xmg member. Tile pictures are compared pixel by pixel with the image list as the tab
 * changes. The palette tests go through a shared helper that answers the file dialog, then compare
 * the colour table with a copy taken beforehand, since loading alters that table in place.
 */
#include <QFileDialog>
#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

#include <utility>

#include "ui/run_loop.h"
#include "ui_test_support.h"

namespace {

using MainWindow = PlayerWindows;

bool SamePicture(const QPixmap& a, const QPixmap& b) { return a.toImage() == b.toImage(); }

TEST_F(MainWindow, SwitchingTabsRedrawsAllTwelveSlots) {
    ASSERT_EQ(Main->ImageList1.size(), 60u);
    EXPECT_FALSE(SamePicture(Main->ImageList1[0], Main->ImageList1[48])); // pictures differ per game
    // Ending on tab 0 makes the later switch to tab 4 a real change. Slots count from 1, so tab 4,
    // slot 12 is picture 4 * 12 + 12 - 1 = 59, the last of the 60.
    for (int tab : {4, 1, 0}) {
        SCOPED_TRACE(tab);
        Main->TabControl1.Tabs.setCurrentIndex(tab);
        for (int slot = 1; slot <= 12; ++slot)
            EXPECT_TRUE(SamePicture(Main->Image[slot - 1]->pixmap(), Main->ImageList1[tab * 12 + slot - 1]));
    }
    Main->TabControl1.Tabs.setCurrentIndex(4);
    EXPECT_TRUE(SamePicture(Main->Image[11]->pixmap(), Main->ImageList1[59]));
}

// The state entries show their keys in the shortcut column, yet hold no shortcut: F7 and F8 are
// the game window's, and pressed elsewhere they do nothing.
TEST_F(MainWindow, StateEntriesShowTheirKeysWithoutTakingThem) {
    const std::pair<QAction*, QString> entries[] = {{Main->SaveState1, QStringLiteral("F7")},
                                                    {Main->LoadState1, QStringLiteral("F8")}};
    Main->show();
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    for (const auto& [entry, key] : entries) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(entry->text().section(QLatin1Char('\t'), 1), key);
        EXPECT_TRUE(entry->shortcut().isEmpty());
        int triggered = 0;
        const auto counting = QObject::connect(entry, &QAction::triggered, [&triggered] { ++triggered; });
        QTest::keyClick(Main.get(), QKeySequence(key)[0].key());
        // The lambda holds a reference to this pass's counter, so the connection must end before
        // the counter goes out of scope.
        QObject::disconnect(counting);
        EXPECT_EQ(triggered, 0);
    }
}

class PaletteFiles : public PlayerWindows {
protected:
    void Choose(const QString& path) {
        // The answer must be in place before LoadPalette opens its dialog. The offered name is
        // read first, because choosing a path may replace it.
        AnswerFileDialog = [this, path](QFileDialog* dialog) {
            OfferedName = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            ChooseInDialog(dialog, path);
        };
        Main->xmg.LoadPalette();
    }
    QString OfferedName;
};

TEST_F(PaletteFiles, AShortFileChangesOnlyTheBytesItHas) {
    TXImage3& xmg = Main->xmg;
    uint8_t before[256][4];
    std::memcpy(before, xmg.ColourTable, sizeof before);
    const QString path = StartDir.filePath(QStringLiteral("short.pal"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Ten bytes fill two four-byte entries and half of the third; the explicit length sets where
    // the file ends.
    file.write("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 10);
    file.close();

    Choose(path);
    EXPECT_EQ(OfferedName, QStringLiteral("color1.pal"));
    EXPECT_EQ(xmg.PaletteFile, path);
    const uint8_t* table = &xmg.ColourTable[0][0];
    for (int n = 0; n < 10; ++n) EXPECT_EQ(table[n], n + 1);
    EXPECT_EQ(std::memcmp(table + 10, &before[0][0] + 10, sizeof before - 10), 0);
    // The new colours reach the surface only through AssignPalette.
    EXPECT_EQ(xmg.Surfaces[0].color(0), qRgb(before[0][0], before[0][1], before[0][2]));
    xmg.AssignPalette(0);
    // Entry 0 takes file bytes 1, 2 and 3 as red, green and blue; the fourth is no part of the
    // colour.
    EXPECT_EQ(xmg.Surfaces[0].color(0), qRgb(1, 2, 3));
    EXPECT_EQ(xmg.LogPalettes[0].Entries[1][3], 0); // flags stay 0 whatever the spare byte
}

TEST_F(PaletteFiles, AMissingFileOrAFifoChangesNothingWithoutBlocking) {
    TXImage3& xmg = Main->xmg;
    uint8_t before[256][4];
    std::memcpy(before, xmg.ColourTable, sizeof before);
    const QString fifo = StartDir.filePath(QStringLiteral("pipe.pal"));
    // With no writer, an ordinary blocking open of this pipe for reading would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {StartDir.filePath(QStringLiteral("missing.pal")), fifo}) {
        Choose(path);
        // The path is remembered even when nothing could be loaded, which is why the pipe's name
        // is offered in the last step.
        EXPECT_EQ(xmg.PaletteFile, path);
        EXPECT_EQ(std::memcmp(xmg.ColourTable, before, sizeof before), 0);
        EXPECT_TRUE(Messages.isEmpty());
    }
    Choose(StartDir.filePath(QStringLiteral("again.pal"))); // the last choice is offered next
    EXPECT_EQ(QFileInfo(OfferedName).fileName(), QStringLiteral("pipe.pal"));
}

} // namespace
