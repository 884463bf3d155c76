// Test entry: one QApplication for the process, Qt's own file dialogs, and an environment of the
// tests' own, which the programs they start (the player, the headless runner) inherit: the
// offscreen platform and SDL's dummy sound driver unless told otherwise, and a scratch home,
// settings folder and runtime folder, so that no test reads or writes the user's settings or
// pictures and none needs a display, a sound card or a session of the desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include "ui/dialog_options.h"

namespace {

void SetVariable(const char* name, const QString& value) {
    setenv(name, QFile::encodeName(value).constData(), 1);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS(); // ctest's discovery needs no display

    // QTemporaryDir makes its folder readable by its owner only, as a runtime folder must be.
    QTemporaryDir home, runtime;
    if (!home.isValid() || !runtime.isValid() || !QDir(home.path()).mkdir(QStringLiteral(".config"))) return 1;
    SetVariable("HOME", home.path());
    SetVariable("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")));
    SetVariable("XDG_RUNTIME_DIR", runtime.path());

    QApplication app(argc, argv);
    FileDialogOptions = QFileDialog::DontUseNativeDialog;
    return RUN_ALL_TESTS();
}
