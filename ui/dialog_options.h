// Options every file dialog of the player is opened with; tests choose Qt's own dialog.
#pragma once

#include <QFileDialog>

inline QFileDialog::Options FileDialogOptions;
