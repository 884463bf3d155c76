// Remembered windows: where each window was (and the display window's outer size) kept in the
// settings and given back at the next start, within the windows' size limits.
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

// From now on keeps the window's position (and outer size when withSize) under group: shortly
// after it moves or is resized, and at once when it is hidden.
void RememberWindowPlace(QWidget& window, const QString& group, bool withSize);

// Moves the window to its remembered position when that is still on a screen.
void RestoreWindowPosition(QWidget& window, const QString& group);
// Also gives it its remembered outer size, clamped to the limits. Call once the window is shown,
// so its frame is known.
void RestoreWindowPlace(QWidget& window, const QString& group, QSize smallest, QSize largest);
