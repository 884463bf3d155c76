// Remembered windows: where each window was (the display window's client area, position and
// size) kept in the settings and given back at the next start, within the windows' size limits.
#pragma once

#include <QSize>
#include <QString>

class QWidget;

// Settings groups.
inline const QString MainWindowPlace = QStringLiteral("MainWindow");
inline const QString DisplayWindowPlace = QStringLiteral("DisplayWindow");

constexpr QSize ClampOuterSize(QSize size, QSize smallest, QSize largest) {
    return {size.width() < smallest.width()   ? smallest.width()
            : size.width() > largest.width()  ? largest.width()
                                              : size.width(),
            size.height() < smallest.height() ? smallest.height()
            : size.height() > largest.height() ? largest.height()
                                               : size.height()};
}

// From now on keeps the window's position (its client area's position and size when withSize)
// under group: shortly after it moves or is resized, and at once when it is hidden; never while
// it is full screen or maximized.
void RememberWindowPlace(QWidget& window, const QString& group, bool withSize);

// Moves the window to its remembered position when that is still on a screen.
void RestoreWindowPosition(QWidget& window, const QString& group);
// Gives the window its remembered client area: the size clamped to the limits (outer sizes, here
// taken for the client's), the position when the area is still on a screen. False when no size
// was remembered.
bool RestoreWindowPlace(QWidget& window, const QString& group, QSize smallest, QSize largest);
