// Test entry: one QApplication for the process, Qt's own file dialogs, offscreen unless told,
// settings in a scratch folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include "ui/dialog_options.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS(); // ctest's discovery needs no display
    // The player's settings and pictures go to a folder of this process, never the user's.
    QTemporaryDir config;
    if (!config.isValid()) return 1;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    FileDialogOptions = QFileDialog::DontUseNativeDialog;
    return RUN_ALL_TESTS();
}
