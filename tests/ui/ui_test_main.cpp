// Test entry: one QApplication for the process, Qt's own file dialogs, offscreen unless told,
// and a settings file of the process's own, never the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

#include "ui/dialog_options.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS(); // ctest's discovery needs no display
    QTemporaryDir configHome;
    setenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()).constData(), 1);
    QApplication app(argc, argv);
    FileDialogOptions = QFileDialog::DontUseNativeDialog;
    return RUN_ALL_TESTS();
}
