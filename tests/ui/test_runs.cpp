#include <QFileDialog>
#include <QTest>

#include "core/machine.h"
#include "frontend/input/input_combiner.h"
#include "frontend/display/surface.h"
#include "tia/audio/sound_output.h"
#include "ui/run_loop.h"
#include "ui_test_support.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr uint8_t FirstBackground = 0x84, SecondBackground = 0x1E;

class GameRuns : public PlayerWindows {
protected:
    void SetUp() override {
        PlayerWindows::SetUp();
        WriteCartridge("airseaba.bin", VsyncCartridge(FirstBackground)); // group 1, slot 1
        WriteCartridge("airlock.bin", VsyncCartridge(SecondBackground)); // group 1, slot 2
    }

    // The colour a TIA colour value shows with the built-in palette.
    static QRgb Shown(uint8_t colour) {
        const uint8_t* rgb = BuiltinPalette[colour >> 1];
        return qRgb(rgb[0], rgb[1], rgb[2]);
    }
    static uint8_t SurfacePixel(int x, int y) { return Form1->xmg.Surfaces[0].pixelIndex(x, y); }
    // When the run in progress has drawn a few frames.
    static bool Running() { return Session().Running() && Machine.FrameCounter >= 3; }

    void ExpectRunEnded() {
        EXPECT_FALSE(Session().Running());
        EXPECT_FALSE(Display->isVisible());
        EXPECT_FALSE(Sound.Playing);
    }
};

TEST_F(GameRuns, ACatalogueClickRunsTheGameUntilEscapeInTheDisplayWindow) {
    When([] { return Running(); }, [this] {
        EXPECT_TRUE(Display->isVisible());
        EXPECT_EQ(Display->windowTitle(), QStringLiteral("Air-Sea Battle (Atari)"));
        EXPECT_TRUE(Main->Timer1.isActive());
        EXPECT_TRUE(Sound.Playing);
        EXPECT_EQ(SurfacePixel(10, 150), FirstBackground);
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    ClickSlot(1);
    ExpectRunEnded();
    EXPECT_EQ(Session().StopRequested(), 1);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(GameRuns, EscapeInTheMainWindowOrTheCloseBoxEndsTheRun) {
    const std::function<void()> stops[] = {
        [this] { SendKey(Main->Image[5], Qt::Key_Escape, true); }, // a control of the main window
        [this] { Display->close(); },
    };
    for (const auto& stop : stops) {
        When([] { return Running(); }, stop);
        ClickSlot(1);
        ExpectRunEnded();
    }
}

TEST_F(GameRuns, EachFrameIsStretchedToTheWindowsSizeWithoutSmoothing) {
    When([] { return Running(); }, [this] {
        Display->resize(640, 600); // twice the surface in both directions
        const int frames = Frames();
        When([frames] { return Frames() > frames + 2; }, [this] {
            const QImage shown = Display->grab().toImage();
            EXPECT_EQ(shown.size(), QSize(640, 600));
            // Surface row 150 (a background line) is window rows 300 and 301.
            EXPECT_EQ(shown.pixel(20, 300), Shown(FirstBackground));
            EXPECT_EQ(shown.pixel(639, 301), Shown(FirstBackground));
            SendKey(Display.get(), Qt::Key_Escape, true);
        });
    });
    ClickSlot(1);
    ExpectRunEnded();
}

TEST_F(GameRuns, GamesThatNeverWaitStillRunAndStop) {
    WriteCartridge("airaidrs.bin", JamCartridge());    // slot 3
    WriteCartridge("assault.bin", NoVsyncCartridge()); // slot 4
    for (int slot : {3, 4}) {
        SCOPED_TRACE(slot);
        When([] { return Session().Running() && Machine.FrameCounter >= 30; },
             [this] { SendKey(Display.get(), Qt::Key_Escape, true); });
        ClickSlot(slot);
        ExpectRunEnded();
    }
}

TEST_F(GameRuns, AMissingCatalogueFileShowsTheMessageAndRunsNothing) {
    ClickSlot(3); // airaidrs.bin is not in the start directory
    EXPECT_EQ(Messages, QStringList{QStringLiteral("File not found!")});
    EXPECT_EQ(Frames(), 0);
    EXPECT_FALSE(Display->isVisible());
    EXPECT_EQ(Display->windowTitle(), QStringLiteral("Form2"));
}

TEST_F(GameRuns, FileLoadRunsTheChosenCartridgeThenTheCatalogueStillFindsItsFiles) {
    const QString cartridge = QStringLiteral(TENBROOK_CARTRIDGE_DIR "/playfield.bin");
    ASSERT_TRUE(QFile::exists(cartridge));
    AnswerFileDialog = [cartridge](QFileDialog* dialog) { ChooseInDialog(dialog, cartridge); };
    When([] { return Running(); }, [this, cartridge] {
        EXPECT_EQ(Display->windowTitle(), QStringLiteral("playfield.bin"));
        EXPECT_EQ(QDir::currentPath(), QFileInfo(cartridge).absolutePath());
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    Main->Load1->trigger();
    ExpectRunEnded();
    ASSERT_TRUE(Messages.isEmpty());

    When([] { return Running(); }, [this] { SendKey(Display.get(), Qt::Key_Escape, true); });
    ClickSlot(1);
    EXPECT_TRUE(Messages.isEmpty());
    EXPECT_EQ(Display->windowTitle(), QStringLiteral("Air-Sea Battle (Atari)"));
}

TEST_F(GameRuns, ACancelledFileDialogDuringARunLeavesItPlaying) {
    When([] { return Running(); }, [this] {
        Main->Load1->trigger(); // the dialog is cancelled
        EXPECT_TRUE(Sound.Playing);
        EXPECT_TRUE(Main->Timer1.isActive());
        SendKey(Display.get(), Qt::Key_Escape, true);
    });
    ClickSlot(1);
    ExpectRunEnded();
}

TEST_F(GameRuns, AGameStartedDuringARunTakesOverInTheSameLoop) {
    const uint64_t startsBefore = Session().RunStarts();
    When([] { return Running(); }, [this, startsBefore] {
        ClickSlot(2); // returns at once: the running loop starts the new game
        EXPECT_TRUE(Session().Running());
        EXPECT_EQ(Display->windowTitle(), QStringLiteral("Airlock (Data Age)"));
        When([] { return Running() && SurfacePixel(10, 150) == SecondBackground; }, [this, startsBefore] {
            EXPECT_EQ(Session().RunStarts(), startsBefore + 2);
            EXPECT_TRUE(Sound.Playing);
            EXPECT_TRUE(Display->isVisible());
            SendKey(Display.get(), Qt::Key_Escape, true);
        });
    });
    ClickSlot(1); // one Escape ends the run of both games
    ExpectRunEnded();
}

TEST_F(GameRuns, AGameLoadedDuringARunTakesTheKeyboardFocus) {
    const QString cartridge = StartDir.filePath(QStringLiteral("airlock.bin"));
    When([] { return Running(); }, [this, cartridge] {
        Main->activateWindow();
        AnswerFileDialog = [cartridge](QFileDialog* dialog) { ChooseInDialog(dialog, cartridge); };
        Main->Load1->trigger();
        When([] { return Running() && SurfacePixel(10, 150) == SecondBackground; }, [this] {
            EXPECT_EQ(QApplication::activeWindow(), Display.get());
            ASSERT_EQ(QApplication::focusWidget(), Display.get());
            SendKey(QApplication::focusWidget(), Qt::Key_Left, true);
            EXPECT_EQ(Input().Combined.Current().Swcha, 0xBF);
            SendKey(QApplication::focusWidget(), Qt::Key_Escape, true);
        });
    });
    ClickSlot(1);
    ExpectRunEnded();
}

// The process's resident memory in KB.
long ResidentKilobytes() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Each start's depth shows at once, and a leak of even a cartridge's image per start adds up
// past the bound over the measured starts; the first starts fill the allocator's and Qt's caches.
TEST_F(GameRuns, GamesStartedDuringOneRunNeitherNestNorGrow) {
    constexpr int WarmUp = 200, Measured = 800, Games = WarmUp + Measured;
    Session().Pacing = PacingMode::Timer11ms; // the cartridges never wait: as fast as the machine allows
    WriteCartridge("airseaba.bin", NoVsyncCartridge());
    WriteCartridge("airlock.bin", NoVsyncCartridge());
    Display->resize(TForm2::SmallestSize);
    ExtendWatchdog(240000);
    int started = 0;
    const char* firstStack = nullptr;
    long kilobytesAfterWarmUp = 0;
    QTimer starter;
    starter.setInterval(0);
    QObject::connect(&starter, &QTimer::timeout, [&] {
        if (Machine.FrameCounter < 1) return; // the game before has run a frame
        const char here = 0;
        if (!firstStack) firstStack = &here;
        EXPECT_EQ(&here, firstStack) << "game " << started; // the same depth every time
        EXPECT_TRUE(Session().Running());
        if (started == WarmUp) kilobytesAfterWarmUp = ResidentKilobytes();
        if (started == Games) {
            starter.stop();
            SendKey(Display.get(), Qt::Key_Escape, true);
            return;
        }
        ClickSlot(1 + started % 2);
        ++started;
    });
    When([] { return Running(); }, [&] { starter.start(); });
    ClickSlot(1);
    Session().Pacing = PacingMode::Console;
    ExpectRunEnded();
    EXPECT_EQ(started, Games);
    EXPECT_TRUE(Messages.isEmpty());
#if !defined(__SANITIZE_ADDRESS__)
    // The allocator's quarantine grows under the address sanitizer; elsewhere memory stays flat:
    // under 1 KB a start, less than a cartridge's image (2 to 16 KB) or a surface.
    constexpr long KilobytesPerStart = 1;
    const long grown = ResidentKilobytes() - kilobytesAfterWarmUp;
    std::printf("resident memory over %d starts: %+ld KB\n", Measured, grown);
    EXPECT_LT(grown, Measured * KilobytesPerStart);
#endif
}

TEST_F(GameRuns, AFailedLoadDuringARunLetsThatRunGoOnUntilEscape) {
    When([] { return Running(); }, [this] {
        ClickSlot(3); // missing file: the load stops the sound and the timer, then fails
        EXPECT_EQ(Messages, QStringList{QStringLiteral("File not found!")});
        EXPECT_TRUE(Session().Running());
        EXPECT_TRUE(Main->Timer1.isActive());
        EXPECT_TRUE(Sound.Playing);
        const int frames = Frames();
        When([frames] { return Frames() >= frames + 5; }, [this] { SendKey(Display.get(), Qt::Key_Escape, true); });
    });
    ClickSlot(1);
    ExpectRunEnded();
    EXPECT_EQ(Display->windowTitle(), QStringLiteral("Air-Sea Battle (Atari)"));
}

TEST_F(GameRuns, ExitOrTheCloseBoxDuringARunEndsItBeforeReleasingTheSound) {
    const std::function<void()> exits[] = {
        [this] { Main->Exit1->trigger(); },
        [this] { Main->close(); },
    };
    for (const auto& leave : exits) {
        Main->show();
        When([] { return Running(); }, [this, leave] {
            ClickSlot(2); // a second game taken over by the same loop
            When([] { return Running() && SurfacePixel(10, 150) == SecondBackground; }, leave);
        });
        QTimer::singleShot(0, [] { ClickSlot(1); });
        EXPECT_EQ(QApplication::exec(), 0); // the program's event loop ends
        ExpectRunEnded();
        EXPECT_FALSE(Main->isVisible());
        EXPECT_FALSE(SoundDeviceExists());
        EXPECT_EQ(Sound.Devices, 0);
        EXPECT_EQ(Sound.ReleaseRunDepth, 0);
    }
}

} // namespace
