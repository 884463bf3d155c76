// Screenshots: the current picture (surface 0) saved as a 320 x 300 PNG with the same pixels as
// the headless runner's --png, in Tenbrook/ under the user's pictures folder.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

// The user's pictures folder: XDG_PICTURES_DIR from the environment when set and not empty,
// else the XDG_PICTURES_DIR line of $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." read as the
// home folder's); a relative or empty value, or none, gives ~/Pictures.
QString PicturesFolder();
// The folder screenshots go to, Tenbrook/ in the pictures folder (not created here).
QString ScreenshotFolder();

// Saves surface (8-bit indexed, shown through its colour table) as
// FOLDER/NAME-YYYYMMDD-HHMMSS.png, NAME being cartridgeFile's name without ".bin"; a name taken
// within the same second gets -2, -3, ... The folder is created if missing. Returns true with
// the saved file's path, or false with a message naming the file and the reason.
bool SaveScreenshot(const QImage& surface, const QString& cartridgeFile, QString& savedPathOrError);
bool SaveScreenshot(const QImage& surface, const QString& cartridgeFile, const QDateTime& when,
                    QString& savedPathOrError);
