// Test entry: one QApplication for the process, Qt's own file dialogs, offscreen unless told.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "ui/dialog_options.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS(); // ctest's discovery needs no display
    QApplication app(argc, argv);
    FileDialogOptions = QFileDialog::DontUseNativeDialog;
    return RUN_ALL_TESTS();
}
