/*
 * Wraps Qt's event delivery in a catch for every exception, so that a throwing handler costs a
 * message box and not the program.
 */
#include "ui/application.h"

#include <QMessageBox>

#include <exception>

TenbrookApplication::TenbrookApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tenbrook"));
}

bool TenbrookApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    } catch (...) {
        ShowErrorBox("Unknown error");
    }
    // After an exception the event counts as not handled.
    return false;
}

void ShowErrorBox(const char* text) { QMessageBox::critical(nullptr, QStringLiteral("Tenbrook"), QString::fromUtf8(text)); }
