// Shared fixture of the window tests: the three real windows in a scratch start directory, a
// fake sound layer, and helpers that act inside a running game's event processing.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <utility>
#include <memory>

#include "core/machine.h"
#include "tia/audio/sound_output.h"
#include "ui/about_box.h"
#include "ui/display_window.h"
#include "ui/main_window.h"

class QFileDialog;
class QWidget;

// Records what the player does with its sound output.
struct SoundLog {
    int Devices = 0;           // devices alive
    int Plays = 0, Stops = 0;  // on the newest buffer
    bool Playing = false;      // the newest buffer
    int ReleaseRunDepth = -1;  // 1 if a run was going when the newest release happened, else 0
};
extern SoundLog Sound;
LoopingSoundDevice* CreateFakeSoundDevice();

// A 4 KB cartridge: each pass of its loop writes VSYNC, then draws 200 lines of background.
QByteArray VsyncCartridge(uint8_t background);
QByteArray JamCartridge();      // stops on a JAM opcode at once
QByteArray NoVsyncCartridge();  // never writes VSYNC

class PlayerWindows : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteCartridge(const char* name, const QByteArray& image);
    // Runs action once condition holds, polled from the event loop; actions may block in runs.
    void When(std::function<bool()> condition, std::function<void()> action);
    static void SendKey(QWidget* target, int qtKey, bool press, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                        bool autoRepeat = false);
    static void ClickSlot(int slot); // blocks for the whole run it starts
    static int Frames();
    // A test that runs longer than the usual 30 s limit.
    void ExtendWatchdog(int milliseconds) { Watchdog.start(milliseconds); }

    QTemporaryDir StartDir;
    QString PreviousDir;
    QStringList Messages;                               // texts of the message boxes answered
    std::function<void(QFileDialog*)> AnswerFileDialog; // unset: cancel
    std::unique_ptr<TForm1> Main;
    std::unique_ptr<TForm2> Display;
    std::unique_ptr<TAboutBox> About;

private:
    QTimer ModalAnswerer;
    QTimer Watchdog;
};

// Fills the Qt dialog's file name and accepts it.
void ChooseInDialog(QFileDialog* dialog, const QString& path);
