/*
 * Builds the about dialog at a fixed size, with its controls placed by pixel coordinates instead
 * of a layout. The constructor publishes the box in the global AboutBox and the destructor
 * withdraws it.
 */
#include "ui/about_box.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "tenbrook_version.h"
#include "ui/emblem.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      Panel1(this), ProgramIcon(&Panel1), ProductName(QStringLiteral("ATARI 2600 VCS Emulator"), &Panel1),
      Version(QStringLiteral("Version %1").arg(QLatin1String(TenbrookVersion)), &Panel1),
      OKButton(QStringLiteral("OK"), this) {
    AboutBox = this;
    setWindowTitle(QStringLiteral("About Tenbrook"));
    setFixedSize(ClientSize);
    Panel1.setGeometry(8, 8, 265, 217);
    Panel1.setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1.setLineWidth(2);
    ProgramIcon.setGeometry(8, 8, 64, 64);
    ProgramIcon.setScaledContents(true);
    ProgramIcon.setPixmap(QPixmap::fromImage(Emblem()));
    ProductName.move(88, 40);
    ProductName.adjustSize();
    Version.move(88, 56);
    Version.adjustSize();
    OKButton.setGeometry(111, 236, 75, 25);
    OKButton.setDefault(true);
    connect(&OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // Needs the size set above: for 282 x 273 rect().center() is (140, 136), the step back from
    // the screen's middle to the dialog's corner. Without a screen the default place stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TAboutBox::~TAboutBox() {
    // A box created later has taken the pointer over, and an older one's end must not clear it.
    if (AboutBox == this) AboutBox = nullptr;
}
