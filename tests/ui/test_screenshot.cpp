/*
 * Checks where a screenshot is saved, under which name and with which pixels. The fixture sends
 * pictures to a scratch folder through a user-dirs.dirs file, and a fixed time makes the file
 * names predictable. The first four tests call SaveScreenshot or the folder functions directly;
 * the last presses F12 in a running game, so it also covers the key and the message shown on
 * failure. The reference picture comes from the headless runner, started as a separate process for
 * the same number of frames.
 */
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

#include "bench/cartridge_run.h"
#include "core/machine.h"
#include "ui/run_loop.h"
#include "ui/screenshot.h"
#include "ui_test_support.h"

namespace {

// Points the user's pictures folder (XDG_PICTURES_DIR) at a scratch folder.
class Screenshots : public PlayerWindows {
protected:
    // The variable has to go, because it would win over the user-dirs.dirs line written here. The
    // Pictures folder itself is not created: saving has to make it, and one test puts a plain file
    // in its place.
    void SetUp() override {
        PlayerWindows::SetUp();
        ASSERT_TRUE(Scratch.isValid());
        qunsetenv("XDG_PICTURES_DIR"); // whatever the desktop session says
        PointPicturesAt(Scratch.filePath(QStringLiteral("Pictures")));
    }
    void TearDown() override {
        qunsetenv("XDG_PICTURES_DIR");
        QFile::remove(UserDirsFile());
        PlayerWindows::TearDown();
    }
    static QString UserDirsFile() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"); }
    // Replaces the whole file with one line. QFile creates no folders, so the configuration folder
    // must exist already.
    static void PointPicturesAt(const QString& folder) {
        QFile file(UserDirsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(folder) + "\"\n");
    }
    // One common format lets a palette picture and a true-colour one compare by pixel value. A
    // file that cannot be read gives a null image, which equals no real picture.
    static QImage Decoded(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

    QTemporaryDir Scratch;
    // Gives 20260307-090504 in the file names. It also hides the base class's When function, hence
    // the qualified PlayerWindows::When in the F12 test.
    const QDateTime When{QDate(2026, 3, 7), QTime(9, 5, 4)};
};

TEST_F(Screenshots, TheSameFrameGivesTheSamePixelsAsTheHeadlessRunner) {
    constexpr int Frames = 40;
    const QString cartridge = QStringLiteral(TENBROOK_CARTRIDGE_DIR "/kernel.bin");
    const QString runnerPng = Scratch.filePath(QStringLiteral("runner.png"));
    QProcess runner;
    runner.start(QStringLiteral(TENBROOK_HEADLESS),
                 {cartridge, QStringLiteral("--frames"), QString::number(Frames), QStringLiteral("--png"), runnerPng});
    ASSERT_TRUE(runner.waitForFinished(30000));
    ASSERT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().constData();

    // The same frames through the console into the player's own surface.
    cartridge_run::Runner run;
    ASSERT_TRUE(run.StartCartridge(QFile::encodeName(cartridge).toStdString()));
    for (int frame = 0; frame < Frames; ++frame) run.RunFrameWithSound(Main->xmg.RowTables[0].data());

    QString saved;
    // The last argument receives the file's path on success and the error text on failure, so it
    // is printed when the assertion fails.
    ASSERT_TRUE(SaveScreenshot(Main->xmg.Surfaces[0], cartridge, When, saved)) << saved.toStdString();
    EXPECT_EQ(saved, Scratch.filePath(QStringLiteral("Pictures/Tenbrook/kernel-20260307-090504.png")));
    const QImage ours = Decoded(saved), theirs = Decoded(runnerPng);
    ASSERT_EQ(ours.size(), QSize(320, 300));
    EXPECT_EQ(ours, theirs);
    EXPECT_GT(std::count_if(ours.constBits(), ours.constBits() + ours.sizeInBytes(),
                            [&](uchar b) { return b != ours.constBits()[0]; }),
              1000); // a picture, not an empty surface
}

TEST_F(Screenshots, TheEnvironmentWinsOverUserDirsAndARelativeOrEmptyValueMeansHomePictures) {
    const QString home = QDir::homePath(), scratch = Scratch.path();
    struct Case {
        const char* Name;
        std::optional<QString> Environment; // unset when empty
        std::optional<QByteArray> FileLine; // no user-dirs.dirs when empty
        QString Expected;
    };
    // An empty variable counts as unset and the file decides, giving home/Bilder. A relative one
    // does not fall back to the file: with Pictures in the variable and $HOME/Bilder in the file
    // the result is home/Pictures.
    const Case cases[] = {
        {"both", scratch + "/env", "XDG_PICTURES_DIR=\"" + QFile::encodeName(scratch) + "/file\"", scratch + "/env"},
        {"the file alone", {}, "XDG_PICTURES_DIR=\"" + QFile::encodeName(scratch) + "/file\"", scratch + "/file"},
        {"the file from home", {}, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", home + "/Bilder"},
        {"an empty variable", QString(), "XDG_PICTURES_DIR=\"$HOME/Bilder\"", home + "/Bilder"},
        {"a relative variable", QStringLiteral("Pictures"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"", home + "/Pictures"},
        {"a relative line", {}, "XDG_PICTURES_DIR=\"shots\"", home + "/Pictures"},
        {"an empty line", {}, "XDG_PICTURES_DIR=\"\"", home + "/Pictures"},
        {"an unquoted line among others", {}, "# comment\nXDG_MUSIC_DIR=\"/m\"\nXDG_PICTURES_DIR=/p/q\n", "/p/q"},
        {"neither", {}, {}, home + "/Pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts without the file and then sets or clears the variable, so nothing
        // carries over from the case before.
        QFile::remove(UserDirsFile());
        if (c.FileLine) {
            QFile file(UserDirsFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.FileLine + "\n");
        }
        if (c.Environment) qputenv("XDG_PICTURES_DIR", QFile::encodeName(*c.Environment));
        else qunsetenv("XDG_PICTURES_DIR");
        EXPECT_EQ(PicturesFolder(), c.Expected);
        EXPECT_EQ(ScreenshotFolder(), c.Expected + QStringLiteral("/Tenbrook"));
    }
}

TEST_F(Screenshots, NamesFollowTheCartridgeAndTheSecondAndAClashCountsOn) {
    QImage surface(320, 300, QImage::Format_Indexed8);
    QList<QRgb> colours(256);
    // Red equals the index, so no two entries are alike and a wrong index shows; entry 100 is
    // (100, 155, 188), as 700 & 0xFF is 188.
    for (int i = 0; i < 256; ++i) colours[i] = qRgb(i, 255 - i, (i * 7) & 0xFF); // as after a palette file
    surface.setColorTable(colours);
    // The cast wraps at 256: x = 10, y = 100 gives 310, stored as 54.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 320; ++x) surface.scanLine(y)[x] = static_cast<uchar>(x + 3 * y);

    const QString folder = Scratch.filePath(QStringLiteral("Pictures/Tenbrook/"));
    struct Case {
        QString Cartridge, Expected;
    };
    // All use the same second, so cases that share a stem clash and their order counts: the three
    // pitfall.bin paths give no suffix, then -2, then -3. The folder plays no part, .bin is
    // dropped in capitals too, and .rom stays in the name.
    const Case cases[] = {
        {QStringLiteral("/games/pitfall.bin"), QStringLiteral("pitfall-20260307-090504.png")},
        {QStringLiteral("pitfall.bin"), QStringLiteral("pitfall-20260307-090504-2.png")},
        {QStringLiteral("/elsewhere/pitfall.bin"), QStringLiteral("pitfall-20260307-090504-3.png")},
        {QStringLiteral("Game.BIN"), QStringLiteral("Game-20260307-090504.png")},
        {QStringLiteral("demo.rom"), QStringLiteral("demo.rom-20260307-090504.png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cartridge.toStdString());
        QString saved;
        ASSERT_TRUE(SaveScreenshot(surface, c.Cartridge, When, saved)) << saved.toStdString();
        EXPECT_EQ(saved, folder + c.Expected);
        EXPECT_EQ(Decoded(saved), surface.convertToFormat(QImage::Format_RGB32)); // its own colour table
    }
}

TEST_F(Screenshots, AnUnwritablePicturesFolderGivesAnErrorNamingTheFile) {
    // A file where the folder should be: no one, not even root, can create the folder there.
    QFile blocker(Scratch.filePath(QStringLiteral("Pictures")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QImage surface(320, 300, QImage::Format_Indexed8);
    surface.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
    surface.fill(0);

    QString error;
    EXPECT_FALSE(SaveScreenshot(surface, QStringLiteral("/games/kernel.bin"), When, error));
    EXPECT_TRUE(error.contains(Scratch.filePath(QStringLiteral("Pictures/Tenbrook/kernel-20260307-090504.png"))))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be created"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Scratch.filePath(QStringLiteral("Pictures/Tenbrook"))));
}

TEST_F(Screenshots, F12DuringAGameSavesItsPictureOrShowsWhyNotAndTheGameGoesOn) {
    WriteCartridge("airseaba.bin", VsyncCartridge(0x84));
    const QString folder = Scratch.filePath(QStringLiteral("Pictures/Tenbrook"));
    // Set up before ClickSlot, which runs the game and comes back after it has ended; the callback
    // does its work in between.
    PlayerWindows::When([] { return Session().Running() && Machine.FrameCounter >= 3; }, [this, folder] {
        SendKey(Display.get(), Qt::Key_F12, true);
        SendKey(Display.get(), Qt::Key_F12, false); // a key pressed again without a release is held
        const QStringList saved = QDir(folder).entryList({QStringLiteral("airseaba-*.png")});
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(Decoded(folder + QLatin1Char('/') + saved[0]),
                  Form1->xmg.Surfaces[0].convertToFormat(QImage::Format_RGB32));
        EXPECT_TRUE(Messages.isEmpty());

        QDir(folder).removeRecursively();
        QFile blocker(folder); // a file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SendKey(Display.get(), Qt::Key_F12, true); // returns once the message is answered
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(folder + QStringLiteral("/airseaba-"))) << Messages[0].toStdString();
        EXPECT_TRUE(Sound.Playing);
        // Escape waits for three more frames, so the game ends this way only if it kept running
        // after the message.
        const int frames = Frames();
        PlayerWindows::When([frames] { return Frames() >= frames + 3; }, [this] { SendKey(Display.get(), Qt::Key_Escape, true); });
    });
    ClickSlot(1);
    EXPECT_FALSE(Session().Running());
}

} // namespace
