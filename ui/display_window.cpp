#include "ui/display_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "ui/key_map.h"
#include "ui/qt_keys.h"
#include "ui/run_loop.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    Form2 = this;
    setWindowTitle(QStringLiteral("Form2"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    ApplyOuterSizeLimits();
    resize(InitialSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.center() - QPoint(InitialSize.width() / 2, InitialSize.height() / 2));
    }
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

void TForm2::ApplyOuterSizeLimits() {
    // Qt limits the client area; the limits are outer sizes, so take the frame off.
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    setMinimumSize(SmallestSize - frame);
    setMaximumSize(LargestSize - frame);
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ApplyOuterSizeLimits();
    if (!SizedOnce) {
        SizedOnce = true;
        resize(InitialSize - (frameGeometry().size() - size()));
    }
}

void TForm2::StretchSurface(const QImage& surface) {
    Picture = &surface;
    FramePending = true;
    update();
}

void TForm2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!Picture || Picture->isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Device pixels, so that each one shows one surface pixel whatever the screen's scaling.
    const qreal ratio = devicePixelRatio();
    const QSize client = (QSizeF(size()) * ratio).toSize();
    if (FramePending || Stretched.Image().size() != client) {
        Stretched.Draw(*Picture, client, ratio);
        FramePending = false;
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), Stretched.Image());
}

void TForm2::FormKeyDown(int& key) {
    if (ApplyKeyDown(key)) {
        StopRequested = 1;
        close();
    }
    key = 0;
}

void TForm2::FormKeyUp(int& key) {
    ApplyKeyUp(key);
    key = 0;
}

bool TForm2::event(QEvent* event) {
    // Every key is the game's, Tab included: take them before Qt's focus handling sees them.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = VirtualKeyFromQt(keyEvent->key());
        // Auto-repeat repeats the press only, and not even that for a toggle switch.
        if (event->type() == QEvent::KeyPress) {
            if (!keyEvent->isAutoRepeat() || AutoRepeatApplies(key)) FormKeyDown(key);
        } else if (!keyEvent->isAutoRepeat()) {
            FormKeyUp(key);
        }
        event->accept();
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // no shortcut steals a game key
        return true;
    }
    return QWidget::event(event);
}

void TForm2::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    ApplyMouseDown(at.x(), at.y(), width(), height());
}

void TForm2::mouseReleaseEvent(QMouseEvent*) { ApplyMouseUp(); }

void TForm2::closeEvent(QCloseEvent* event) {
    StopRequested = 1;
    event->accept();
}
