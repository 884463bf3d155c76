// The keyboard window of Options > Keyboard: every console input with its key. Select a row and
// press a key to give it to that input; a key another input has changes places with the row's
// old key. Escape is the stop key and is never given: it closes the window. Changes apply and
// are saved at once.
#pragma once

#include <QDialog>

#include "frontend/input/key_map.h"

class QLabel;
class QPushButton;
class QTableWidget;

class TKeyboardDialog : public QDialog {
public:
    explicit TKeyboardDialog(QWidget* parent);

    QTableWidget* KeyList = nullptr; // one row per console input: name, key
    QPushButton* DefaultsButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QLabel* Status = nullptr;

    // The list's row of an input: each player's left, up, right, down and fire, then the switches.
    static int RowOf(ConsoleInput input);
    void ShowKeys();
    void DefaultsButtonClick();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void AssignKey(int virtualKey);
};
