/*
 * Builds the surroundings a window test runs in and takes them down again: a sound device that
 * only logs what is asked of it, tiny hand-assembled cartridges, and the fixture that opens the
 * windows. SetUp resets the machine, the sound log and the settings before it creates a window,
 * then leaves two timers running, one to answer modal windows and one to end a hung process. The
 * helpers act from inside the event loop, because a click that starts a run returns only when that
 * run ends.
 */
#include "ui_test_support.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "core/machine.h"
#include "frontend/input/key_map.h"
#include "ui/run_loop.h"
#include "ui/settings.h"

SoundLog Sound;

namespace {

class FakeBuffer : public LoopingSoundBuffer {
public:
    void PlayLooping() override {
        ++Sound.Plays;
        Sound.Playing = true;
    }
    void Stop() override {
        ++Sound.Stops;
        Sound.Playing = false;
    }
    // The whole request comes back as one piece with no second one, so a caller never sees a
    // wrapped lock. At most 540 bytes may be asked for: one frame of 270 stereo pairs.
    bool Lock(uint32_t bytes, uint8_t** piece1, uint32_t* length1, uint8_t** piece2, uint32_t* length2) override {
        *piece1 = Bytes;
        *length1 = bytes;
        *piece2 = nullptr;
        *length2 = 0;
        return true;
    }
    void Unlock(uint8_t*, uint32_t, uint8_t*, uint32_t) override {}

private:
    uint8_t Bytes[540] = {};
};

class FakeDevice : public LoopingSoundDevice {
public:
    FakeDevice() {
        ++Sound.Devices;
        Sound.Playing = false;
    }
    ~FakeDevice() override {
        --Sound.Devices;
        // Sampled while the device is being destroyed, so a test can tell a release in mid-run
        // from one after the run.
        Sound.ReleaseRunDepth = Session().Running() ? 1 : 0;
    }
    bool SetCooperativeLevel() override { return true; }
    // The buffer is a member and dies with the device, so the caller must not delete it.
    LoopingSoundBuffer* CreateBuffer(const SoundFormat&, uint32_t) override { return &Buffer; }

private:
    FakeBuffer Buffer;
};

// The code starts at offset 0, which the CPU sees at $F000, and must end before offset 0xFFC,
// where the vector is written over it, low byte first.
QByteArray Cartridge(std::initializer_list<uint8_t> code) {
    QByteArray image(4096, '\0');
    int at = 0;
    for (uint8_t byte : code) image[at++] = static_cast<char>(byte);
    image[0xFFC] = 0x00; // reset vector $F000
    image[0xFFD] = static_cast<char>(0xF0);
    return image;
}

} // namespace

LoopingSoundDevice* CreateFakeSoundDevice() { return new FakeDevice; }

QByteArray VsyncCartridge(uint8_t background) {
    // VSYNC is never cleared, since each write with bit 1 set raises the frame end. The branch
    // byte 0xFB is -5, which leads from the end of bne back to sta WSYNC, so X counts 200 lines
    // down to 0.
    return Cartridge({
        0xA9, 0x02, 0x85, 0x00,       // lda #2, sta VSYNC: the frame ends here
        0xA9, background, 0x85, 0x09, // lda #background, sta COLUBK
        0xA2, 0xC8,                   // ldx #200
        0x85, 0x02, 0xCA, 0xD0, 0xFB, // sta WSYNC, dex, bne
        0x4C, 0x00, 0xF0,             // jmp $F000
    });
}

QByteArray JamCartridge() { return Cartridge({0x02}); }

QByteArray NoVsyncCartridge() { return Cartridge({0xA9, 0x3A, 0x85, 0x09, 0x4C, 0x00, 0xF0}); }

void PlayerWindows::SetUp() {
    ClearMachineForTesting();
    Sound = SoundLog{};
    SetSoundDeviceFactory(CreateFakeSoundDevice);
    OpenSettings()->clear(); // every test starts with the defaults
    UseSoundMode(SoundMode::Loop); // the fake sound layer is a looping buffer
    StartSession();
    ASSERT_TRUE(StartDir.isValid());
    PreviousDir = QDir::currentPath();
    QDir::setCurrent(StartDir.path());

    // Every modal window is answered: message boxes are recorded and accepted, file dialogs
    // go to AnswerFileDialog, anything else is rejected.
    ModalAnswerer.setInterval(10);
    // Message boxes and file dialogs are QDialogs too, so the general case must come last. A file
    // dialog with no answer set falls through to it and is cancelled.
    QObject::connect(&ModalAnswerer, &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Messages << box->text();
            box->accept();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && AnswerFileDialog) {
            // Emptied before the call, so a timer tick during the answer cannot run it twice and
            // each answer serves one dialog.
            auto answer = std::exchange(AnswerFileDialog, nullptr);
            answer(dialog);
        } else if (auto* plain = qobject_cast<QDialog*>(modal)) {
            plain->reject();
        }
    });
    ModalAnswerer.start();
    Watchdog.setSingleShot(true);
    QObject::connect(&Watchdog, &QTimer::timeout, [] {
        std::fprintf(stderr, "watchdog: the test hung\n");
        std::fflush(stderr);
        // Ends the process without destructors or exit handlers, which could hang as well.
        std::_Exit(3);
    });
    Watchdog.start(30000);

    Main = std::make_unique<TForm1>();
    Display = std::make_unique<TForm2>();
    About = std::make_unique<TAboutBox>();
    Main->show();
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
}

void PlayerWindows::TearDown() {
    // The timers stop first, so neither fires while the windows they may act on are going away.
    ModalAnswerer.stop();
    Watchdog.stop();
    About.reset();
    Display.reset();
    Main.reset();
    ReleaseSoundDevice();
    SetSoundDeviceFactory(nullptr);
    QDir::setCurrent(PreviousDir);
}

void PlayerWindows::WriteCartridge(const char* name, const QByteArray& image) {
    QFile file(StartDir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(image), image.size());
}

void PlayerWindows::When(std::function<bool()> condition, std::function<void()> action) {
    auto* poll = new QTimer(Main.get());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, condition, action] {
        if (!condition()) return;
        // Stopped before the action, which may block in a nested event loop where a live timer
        // would run it again. The deletion is deferred because this lambda belongs to the timer's
        // connection.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

void PlayerWindows::SendKey(QWidget* target, int qtKey, bool press, Qt::KeyboardModifiers modifiers,
                            bool autoRepeat) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

void PlayerWindows::ClickSlot(int slot) { QTest::mouseClick(Form1->Image[static_cast<std::size_t>(slot - 1)], Qt::LeftButton); }

int PlayerWindows::Frames() { return static_cast<int>(Machine.FrameCounter); }

// Relies on the object name inside Qt's own dialog; a native dialog has no such line edit.
void ChooseInDialog(QFileDialog* dialog, const QString& path) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
    if (dialog->isVisible()) QTest::keyClick(name, Qt::Key_Return); // the completer's popup took the first
}
