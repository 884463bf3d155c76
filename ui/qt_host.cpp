/*
 * Carries out the emulation's requests with Qt: a modal message box, the sound output, Form1's
 * pacing timer and Form2's window. Timer and window requests do nothing while their form is null.
 */
#include "ui/qt_host.h"

#include <QApplication>
#include <QMessageBox>

#include "emulation/tia/audio/sound_output.h"
#include "ui/display_window.h"
#include "ui/main_window.h"

void QtHost::ShowMessage(const char* text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), QString::fromUtf8(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void QtHost::StopSound() { StopSoundOutput(); }

void QtHost::DisablePacingTimer() {
    if (Form1) Form1->Timer1.stop();
}

void QtHost::ShowDisplayWindow() {
    if (!Form2) return;
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
    Form2->setFocus(Qt::OtherFocusReason);
}
