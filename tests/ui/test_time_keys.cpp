// The player's keys for states, slots, rewind and fast-forward in the game's window, File > Save
// State and Load State, and the notes drawn over the picture (never into the surface).
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFile>
#include <QProcess>
#include <QImage>
#include <QTest>

#include <filesystem>

#include "tenbrook/console.h"
#include "core/machine.h"
#include "frontend/files/state_file.h"
#include "frontend/files/state_folder.h"
#include "ui/run_loop.h"
#include "ui_test_support.h"

namespace {

constexpr uint8_t Background = 0x84;

// Puts a cartridge in slot 1 and keeps its states under StartDir. Each test first registers a
// callback with When and then calls ClickSlot, which runs the game until a callback sends Escape.
class TimeKeys : public PlayerWindows {
protected:
    void SetUp() override {
        PlayerWindows::SetUp();
        WriteCartridge("airseaba.bin", VsyncCartridge(Background)); // group 1, slot 1
        qputenv("XDG_DATA_HOME", StartDir.filePath(QStringLiteral("data")).toLocal8Bit());
    }
    void TearDown() override {
        qunsetenv("XDG_DATA_HOME");
        PlayerWindows::TearDown();
    }
    static bool Running() { return Session().Running() && Machine.FrameCounter >= 3; }
    // The release matters: a second key-down without one is taken as the key still being held, not
    // as a new press.
    void Press(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SendKey(Display.get(), qtKey, true, modifiers);
        SendKey(Display.get(), qtKey, false, modifiers);
    }
    // The folder depends on the hash of the loaded cartridge, so call this while the game is
    // loaded.
    std::filesystem::path SlotFileOf(int slot) const {
        return SlotFile(StateFolder(StartDir.filePath(QStringLiteral("data")).toStdString(), "airseaba.bin",
                                    LoadedCartridge().Hash),
                        slot);
    }
};

TEST_F(TimeKeys, StateKeysAndMenuEntriesShowTheirNotesOverThePictureOnly) {
    When([] { return Running(); }, [this] {
        Press(Qt::Key_F7);
        EXPECT_EQ(Display->ShownNote(), QStringLiteral("State 1 saved"));
        EXPECT_TRUE(std::filesystem::exists(SlotFileOf(1)));
        // Only slot 1 has been saved, so slot 2 is empty when F8 tries it; Shift+F10 steps back to
        // the slot that has a state.
        Press(Qt::Key_F10);
        EXPECT_EQ(Display->ShownNote(), QStringLiteral("Slot 2"));
        Press(Qt::Key_F8);
        EXPECT_EQ(Display->ShownNote(), QStringLiteral("No state in slot 2"));
        Press(Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_EQ(Display->ShownNote(), QStringLiteral("Slot 1"));
        EXPECT_EQ(Session().Slot(), 1);
        Press(Qt::Key_F8);
        EXPECT_EQ(Display->ShownNote(), QStringLiteral("State 1 loaded"));
        Main->SaveState1->trigger();
        EXPECT_EQ(Display->ShownNote(), QStringLiteral("State 1 saved"));
        Main->LoadState1->trigger();
        EXPECT_EQ(Display->ShownNote(), QStringLiteral("State 1 loaded"));

        // The note is in the window's picture and nowhere in the surface.
        const QImage shown = Display->grab().toImage();
        const QImage& surface = Main->xmg.Surfaces[0];
        // The cartridge's picture has only two indices, so a third one must have come from
        // elsewhere.
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); x += 7)
                ASSERT_EQ(surface.pixelIndex(x, y) == Background || surface.pixelIndex(x, y) == 0, true) << x << "," << y;
        // In a grab of 480 by 450 pixels this is the point (12, 22), where the note is expected;
        // it is compared with the middle, where there is none.
        const QColor corner = shown.pixelColor(shown.width() / 40, shown.height() / 20);
        const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        EXPECT_NE(corner, middle) << "no note drawn at the picture's top left";

        // A brief note goes after about two seconds.
        QTimer::singleShot(TForm2::NoteMilliseconds + 300, [this] {
            // The timer started after the last note, and its extra 300 ms let that note run out
            // first. Escape then ends the game and lets ClickSlot return.
            EXPECT_EQ(Display->ShownNote(), QString());
            SendKey(Display.get(), Qt::Key_Escape, true);
        });
    });
    ClickSlot(1);
    EXPECT_FALSE(Session().Running());
}

TEST_F(TimeKeys, PauseShowsPausedForAsLongAsItLastsAndF9ShowsTheSound) {
    When([] { return Running(); }, [this] {
        Press(Qt::Key_Pause);
        EXPECT_EQ(Display->ShownNote(), QStringLiteral("Paused"));
        Press(Qt::Key_F9);
        EXPECT_EQ(Display->ShownNote(), QStringLiteral("Muted"));
        Press(Qt::Key_F9);
        EXPECT_EQ(Display->ShownNote(), QStringLiteral("Sound on"));
        // Timers still fire while the game is paused. The brief sound note has gone by then and
        // the lasting one is back; the second Pause removes it at once.
        QTimer::singleShot(TForm2::NoteMilliseconds + 300, [this] {
            EXPECT_EQ(Display->ShownNote(), QStringLiteral("Paused")); // still paused
            Press(Qt::Key_Pause);
            EXPECT_EQ(Display->ShownNote(), QString());
            SendKey(Display.get(), Qt::Key_Escape, true);
        });
    });
    ClickSlot(1);
}

TEST_F(TimeKeys, BackspaceAndTabLastWhileHeldAndSilenceTheSound) {
    When([] { return Running(); }, [this] {
        SendKey(Display.get(), Qt::Key_Tab, true);
        EXPECT_TRUE(Session().FastForwarding());
        EXPECT_FALSE(Sound.Playing);
        // A held key's auto-repeat sends releases too; taking one for the real thing would end
        // fast-forward early.
        SendKey(Display.get(), Qt::Key_Tab, false, Qt::NoModifier, true); // an auto-repeat's release
        EXPECT_TRUE(Session().FastForwarding());
        const uint32_t from = Machine.FrameCounter;
        QTimer::singleShot(300, [this, from] {
            // At 60 shown frames a second, 0.3 s is 18 frames at normal speed and 144 at eight a
            // frame; the bound of 60 lies between, with room for a slow machine.
            EXPECT_GT(Machine.FrameCounter - from, 60u) << "8 frames a shown frame for 0.3 s";
            SendKey(Display.get(), Qt::Key_Tab, false);
            EXPECT_FALSE(Session().FastForwarding());
            EXPECT_TRUE(Sound.Playing);
            SendKey(Display.get(), Qt::Key_Backspace, true);
            EXPECT_TRUE(Session().Rewinding());
            EXPECT_FALSE(Sound.Playing);
            const uint32_t before = Machine.FrameCounter;
            QTimer::singleShot(200, [this, before] {
                EXPECT_LT(Machine.FrameCounter, before) << "the frames went back";
                SendKey(Display.get(), Qt::Key_Backspace, false);
                EXPECT_FALSE(Session().Rewinding());
                EXPECT_TRUE(Sound.Playing);
                // Held when the window loses the keyboard: no release comes, the focus ends it.
                SendKey(Display.get(), Qt::Key_Tab, true);
                // sendEvent delivers before it returns and does not take ownership, so the event
                // may live on the stack and the result can be checked at once.
                QFocusEvent out(QEvent::FocusOut);
                QApplication::sendEvent(Display.get(), &out);
                EXPECT_FALSE(Session().FastForwarding());
                SendKey(Display.get(), Qt::Key_Escape, true);
            });
        });
    });
    ClickSlot(1);
    EXPECT_FALSE(Session().Running());
}

// A recording made by the player from key events replays in the runner to the same RAM and picture.
TEST_F(TimeKeys, APlayersRecordingReplaysInTheRunner) {
    QFile game(QStringLiteral(TENBROOK_CARTRIDGE_DIR "/game.bin"));
    ASSERT_TRUE(game.open(QIODevice::ReadOnly));
    // Replaces the cartridge SetUp wrote under the same name, so slot 1 now starts this game.
    WriteCartridge("airseaba.bin", game.readAll());
    const QString recording = StartDir.filePath(QStringLiteral("run.rec"));
    // Set before ClickSlot so that the recording covers the run from its start.
    Session().RecordFile = recording.toStdString();
    When([] { return Running(); }, [this] {
        Press(Qt::Key_F1); // the game starts
        SendKey(Display.get(), Qt::Key_Right, true);
        // Right stays down until frame 40, then Space until the end, so the recording holds input
        // that changes over time.
        When([] { return Machine.FrameCounter >= 40; }, [this] {
            SendKey(Display.get(), Qt::Key_Right, false);
            SendKey(Display.get(), Qt::Key_Space, true);
            SendKey(Display.get(), Qt::Key_Backspace, true); // refused while recording
            EXPECT_FALSE(Session().Rewinding());
            EXPECT_EQ(Display->ShownNote(), QStringLiteral("No rewind while recording"));
            When([] { return Machine.FrameCounter >= 80; }, [this] { SendKey(Display.get(), Qt::Key_Escape, true); });
        });
    });
    ClickSlot(1);
    ASSERT_FALSE(Session().Running());
    QString ram;
    // Two lower-case hex digits a byte, so 10 becomes 0a, to match the runner's --ram line.
    for (const uint8_t byte : Console::Ram()) ram += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    const QImage shown = Main->xmg.Surfaces[0].convertToFormat(QImage::Format_RGB888);

    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The frame count follows the last "end ", four characters on: a closing line "end 85" gives
    // 85. It is at least 80, because Escape waits for that frame.
    const qsizetype end = text.lastIndexOf("end ");
    ASSERT_GE(end, 0) << text.toStdString();
    const QString frames = QString::fromLatin1(text.mid(end + 4)).trimmed();
    EXPECT_GE(frames.toInt(), 80);
    EXPECT_TRUE(text.contains(" 7f 3f 80 80\n")) << "Right held: " << text.toStdString();

    QProcess runner;
    const QString png = StartDir.filePath(QStringLiteral("replayed.png"));
    // The runner must stop after exactly as many frames as were recorded, or RAM and picture would
    // be from another moment.
    runner.start(QStringLiteral(TENBROOK_HEADLESS),
                 {StartDir.filePath(QStringLiteral("airseaba.bin")), QStringLiteral("--frames"), frames,
                  QStringLiteral("--ram"), QStringLiteral("--png"), png, QStringLiteral("--replay"), recording});
    ASSERT_TRUE(runner.waitForFinished(20000));
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    // Only the first line of the output is compared with the RAM; whatever follows is ignored.
    EXPECT_EQ(QString::fromLatin1(runner.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0), ram);
    const QImage replayed = QImage(png).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(replayed.size(), shown.size());
    EXPECT_TRUE(replayed == shown) << "the pictures differ";
}

} // namespace
