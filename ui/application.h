// The application object: an error that escapes an event handler is shown in the standard error
// box, and the event loop goes on.
#pragma once

#include <QApplication>

class TenbrookApplication : public QApplication {
public:
    TenbrookApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

void ShowErrorBox(const char* text);
