// The player's own keys and drops: pause, mute, full screen, and files dropped on either window.
#include <QDropEvent>
#include <QTemporaryDir>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include "core/machine.h"
#include "frontend/display/surface.h"
#include "ui/run_loop.h"
#include "ui/settings.h"
#include "ui_test_support.h"

namespace {

// Two different colours let a single surface pixel tell which cartridge is drawing.
constexpr uint8_t Background = 0x84, OtherBackground = 0x1E;
const QString Caption = QStringLiteral("Air-Sea Battle (Atari)");

// ClickSlot(1) comes back only when the run has ended. Checks on a running game are therefore
// queued with When() before the click, and each chain must end in Escape or the click would not
// return. What follows the click sees the state after the run.
class PlayerKeys : public PlayerWindows {
protected:
    void SetUp() override {
        PlayerWindows::SetUp();
        WriteCartridge("airseaba.bin", VsyncCartridge(Background)); // group 1, slot 1
        WriteCartridge("other.bin", VsyncCartridge(OtherBackground));
    }
    // Waits for three frames as well as for the session, because the checks look at a drawn
    // surface and at playing sound.
    static bool Running() { return Session().Running() && Machine.FrameCounter >= 3; }
    static uint8_t SurfacePixel() { return Form1->xmg.Surfaces[0].pixelIndex(10, 150); }
    // Sends the release too, so that the next Press() of the same key is a new press and not a
    // held key.
    void Press(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SendKey(Display.get(), qtKey, true, modifiers);
        SendKey(Display.get(), qtKey, false, modifiers);
    }
    // Drops the files on target, as a file manager would.
    static void Drop(QWidget* target, const QStringList& paths) {
        // Both events only point to this data. sendEvent() delivers before it returns, so a local
        // object lives long enough.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A window that refuses the drag would never be sent the drop. The assertion leaves only
        // this function, not the calling test.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    }
};

TEST_F(PlayerKeys, PauseStopsTheFramesAndTheSoundUntilPressedAgain) {
    // Each key gets a whole run of its own, and the trace names the key in any failure.
    for (int key : {int(Qt::Key_Pause), int(Qt::Key_F6)}) {
        SCOPED_TRACE(key);
        When([] { return Running(); }, [this, key] {
            Press(key);
            EXPECT_TRUE(Session().Paused());
            EXPECT_EQ(Display->windowTitle(), Caption + QStringLiteral(" (paused)"));
            EXPECT_FALSE(Sound.Playing);
            SendKey(Display.get(), key, true, Qt::NoModifier, true); // auto-repeat changes nothing
            EXPECT_TRUE(Session().Paused());
            // Copied into the timer's lambda, since this lambda has returned by the time the timer
            // fires.
            const int frames = Frames();
            // At 60 frames a second, 150 ms would bring about nine frames, so an unchanged count
            // shows a real stop. The timer firing at all shows that events are still handled
            // during the pause.
            QTimer::singleShot(150, [this, key, frames] {
                EXPECT_EQ(Frames(), frames); // the run loop waits without running frames
                Press(key);
                EXPECT_FALSE(Session().Paused());
                EXPECT_EQ(Display->windowTitle(), Caption);
                // The sound is checked only after three more frames, which also proves that the
                // run loop picked up again.
                When([frames] { return Frames() >= frames + 3; }, [this] {
                    EXPECT_TRUE(Sound.Playing);
                    SendKey(Display.get(), Qt::Key_Escape, true);
                });
            });
        });
        ClickSlot(1);
        EXPECT_FALSE(Session().Running());
        EXPECT_FALSE(Session().Paused());
    }
}

TEST_F(PlayerKeys, EscapeOrAnotherGameEndsAPause) {
    When([] { return Running(); }, [this] {
        Press(Qt::Key_Pause);
        Drop(Display.get(), {StartDir.filePath(QStringLiteral("other.bin"))});
        // Running() can still hold for the paused first game, whose frame counter stays at 3 or
        // more. Only the pixel's change to 0x1E shows that the dropped game has taken over.
        When([] { return Running() && SurfacePixel() == OtherBackground; }, [this] {
            EXPECT_FALSE(Session().Paused());
            EXPECT_EQ(Display->windowTitle(), QStringLiteral("other.bin"));
            // Pauses the second game as well, so that Escape is pressed during a pause and has to
            // end both the pause and the run.
            Press(Qt::Key_F6);
            EXPECT_TRUE(Session().Paused());
            SendKey(Display.get(), Qt::Key_Escape, true);
        });
    });
    ClickSlot(1);
    EXPECT_FALSE(Session().Running());
    EXPECT_FALSE(Session().Paused());
    EXPECT_FALSE(Display->isVisible());
}

TEST_F(PlayerKeys, MuteSilencesTheGameAndIsKeptForTheNextRuns) {
    When([] { return Running(); }, [this] {
        Press(Qt::Key_F9);
        EXPECT_TRUE(Session().Muted());
        EXPECT_FALSE(Sound.Playing);
        EXPECT_EQ(Display->windowTitle(), Caption + QStringLiteral(" (muted)"));
        EXPECT_TRUE(OpenSettings()->value(QStringLiteral("sound/muted")).toBool());
        Press(Qt::Key_Pause);
        // The title puts the pause before the mute, although the mute came first here.
        EXPECT_EQ(Display->windowTitle(), Caption + QStringLiteral(" (paused) (muted)"));
        Press(Qt::Key_Pause);
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    ClickSlot(1);

    Session().ReadMuteSetting(); // as a new start of the player would
    EXPECT_TRUE(Session().Muted());
    // The second run has to be silent from its start, with no key pressed. F9 then brings the
    // sound back at once: the check follows the key without waiting for a frame.
    When([] { return Running(); }, [this] {
        EXPECT_FALSE(Sound.Playing);
        EXPECT_EQ(Display->windowTitle(), Caption + QStringLiteral(" (muted)"));
        Press(Qt::Key_F9);
        EXPECT_TRUE(Sound.Playing);
        EXPECT_EQ(Display->windowTitle(), Caption);
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    ClickSlot(1);
    EXPECT_FALSE(OpenSettings()->value(QStringLiteral("sound/muted")).toBool());
}

TEST_F(PlayerKeys, F11AndAltEnterToggleFullScreenAndEscapeLeavesIt) {
    When([] { return Running(); }, [this] {
        Press(Qt::Key_F11);
        EXPECT_TRUE(Display->isFullScreen());
        // Leaves the full screen that F11 entered, so both keys switch the same state.
        Press(Qt::Key_Return, Qt::AltModifier);
        EXPECT_FALSE(Display->isFullScreen());
        Press(Qt::Key_Return); // Enter alone is no player key
        EXPECT_FALSE(Display->isFullScreen());
        Press(Qt::Key_F11);
        EXPECT_TRUE(Display->isFullScreen());
        // Pressed in full screen: one Escape both ends the run and leaves full screen, as the
        // checks after the click confirm.
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    ClickSlot(1);
    EXPECT_FALSE(Display->isFullScreen());
    EXPECT_FALSE(Display->isVisible());
}

TEST_F(PlayerKeys, FullScreenKeepsTheWindowsProportionsCentredOnBlack) {
    When([] { return Running(); }, [this] {
        Press(Qt::Key_F11);
        const int frames = Frames();
        // The window system may apply the new size later than the key press. Waiting for the size
        // and for three more frames keeps grab() from catching the picture of before.
        When([this, frames] { return Frames() > frames + 2 && Display->size() == Display->screen()->size(); }, [this] {
            const QImage shown = Display->grab().toImage();
            const QSize screen = shown.size();
            // The largest 480 by 450 shape that fits. On an 800 by 800 screen it is 800 by 750, so
            // the target starts at row 25 and ends at row 774.
            const QSize picture = QSize(480, 450).scaled(screen, Qt::KeepAspectRatio);
            const QRect target(QPoint((screen.width() - picture.width()) / 2, (screen.height() - picture.height()) / 2),
                               picture);
            // Without bars the point tested below would lie outside the grabbed image.
            ASSERT_NE(target, QRect(QPoint(0, 0), screen)); // the offscreen screen is square
            // The palette is indexed by the colour value without its lowest bit: 0x84 gives entry
            // 0x42.
            const uint8_t* rgb = BuiltinPalette[Background >> 1];
            const QRgb background = qRgb(rgb[0], rgb[1], rgb[2]);
            // Surface row 150 (a background line) lies in the middle of the picture.
            EXPECT_EQ(shown.pixel(target.center()), background);
            // The first and last columns of the target must show the picture too, so one drawn too
            // narrow fails.
            EXPECT_EQ(shown.pixel(target.left(), target.top() + target.height() / 2), background);
            EXPECT_EQ(shown.pixel(target.right(), target.top() + target.height() / 2), background);
            // The bars beside the picture are black.
            const QPoint outside = target.top() > 0 ? QPoint(screen.width() / 2, target.top() - 1)
                                                    : QPoint(target.left() - 1, screen.height() / 2);
            EXPECT_EQ(shown.pixel(outside), qRgb(0, 0, 0));
            // The same point mirrored through the screen's centre tests the opposite bar. On the
            // 800 by 800 screen, (400, 24) becomes (399, 775), the first row below the picture.
            EXPECT_EQ(shown.pixel(screen.width() - 1 - outside.x(), screen.height() - 1 - outside.y()), qRgb(0, 0, 0));
            SendKey(Display.get(), Qt::Key_Escape, true);
        });
    });
    ClickSlot(1);
    EXPECT_FALSE(Display->isFullScreen());
}

TEST_F(PlayerKeys, AFileDroppedOnTheMainWindowStartsLikeFileLoad) {
    const QString first = StartDir.filePath(QStringLiteral("other.bin"));
    When([] { return Running(); }, [this, first] {
        EXPECT_EQ(Display->windowTitle(), QStringLiteral("other.bin"));
        EXPECT_EQ(SurfacePixel(), OtherBackground);
        // The load moves the current directory to the file's. The canonical path is compared
        // because the temporary directory may be reached through a symbolic link.
        EXPECT_EQ(QDir::currentPath(), QFileInfo(first).canonicalPath());
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    Drop(Main.get(), {first, StartDir.filePath(QStringLiteral("airseaba.bin"))}); // the first of several
    // The game may start after the drop has returned, so the test waits here. The frame count
    // keeps the wait from ending before the start, when the session is not running either.
    QTRY_COMPARE_WITH_TIMEOUT(Frames() >= 3 && !Session().Running(), true, 10000);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(PlayerKeys, AFileRefusedByADropDuringAGameLeavesTheGameAsItWas) {
    // A directory other than the start directory, so that a change of the current directory by the
    // refused load would show.
    QTemporaryDir elsewhere;
    const QString bad = elsewhere.filePath(QStringLiteral("bad.bin"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file can be read but is refused for its size of 1000 bytes, which gives the message
    // expected below.
    ASSERT_EQ(file.write(QByteArray(1000, '\xEA')), 1000);
    file.close();
    When([] { return Running(); }, [this, bad] {
        const QString directory = QDir::currentPath();
        Drop(Display.get(), {bad});
        // The refusal may come after Drop() has returned, so frames are counted only from the
        // message on.
        When([this] { return !Messages.isEmpty(); }, [this, directory] {
            const int frames = Frames();
            When([frames] { return Frames() >= frames + 5; }, [this, directory] { // the game goes on
                EXPECT_EQ(Messages, QStringList{QStringLiteral("Unsupported ROM size!")});
                EXPECT_EQ(Display->windowTitle(), Caption);
                EXPECT_EQ(QDir::currentPath(), directory);
                EXPECT_EQ(SurfacePixel(), Background);
                EXPECT_TRUE(Sound.Playing);
                SendKey(Display.get(), Qt::Key_Escape, true);
            });
        });
    });
    ClickSlot(1);
    EXPECT_FALSE(Session().Running());
}

} // namespace
