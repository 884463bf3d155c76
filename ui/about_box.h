// Help > About: the program's name, version and emblem.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    static constexpr QSize ClientSize{282, 273};

    // Declared before the labels, which take it as parent: they are destroyed first and so leave
    // it before it deletes its children.
    QFrame Panel1;
    QLabel ProgramIcon;
    QLabel ProductName;
    QLabel Version;
    QPushButton OKButton;
};

extern TAboutBox* AboutBox;
