#include "ui/window_places.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "ui/settings.h"

namespace {

constexpr int SaveDelayMs = 400; // a drag moves a window many times a second: write once it rests
constexpr int VisibleMargin = 40; // this much of the window must lie on a screen to be reachable

QString Key(const QString& group, const char* name) { return group + QLatin1Char('/') + QLatin1String(name); }

class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget& window, const QString& group, bool withSize)
        : QObject(&window), Window(window), Group(group), WithSize(withSize) {
        Delay.setSingleShot(true);
        Delay.setInterval(SaveDelayMs);
        connect(&Delay, &QTimer::timeout, this, [this] { Save(); });
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &Window) {
            if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && Window.isVisible())
                Delay.start();
            else if (event->type() == QEvent::Hide)
                Save();
        }
        return false;
    }

private:
    void Save() {
        Delay.stop();
        const auto settings = OpenSettings();
        settings->setValue(Key(Group, "Position"), Window.pos());
        if (WithSize) settings->setValue(Key(Group, "Size"), Window.frameGeometry().size());
        settings->sync();
    }

    QWidget& Window;
    const QString Group;
    const bool WithSize;
    QTimer Delay;
};

bool OnAScreen(const QRect& frame) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(frame);
        if (shared.width() >= VisibleMargin && shared.height() >= VisibleMargin) return true;
    }
    return false;
}

} // namespace

void RememberWindowPlace(QWidget& window, const QString& group, bool withSize) {
    new PlaceKeeper(window, group, withSize); // the window owns it
}

void RestoreWindowPosition(QWidget& window, const QString& group) {
    const QVariant saved = OpenSettings()->value(Key(group, "Position"));
    if (!saved.canConvert<QPoint>()) return;
    const QPoint position = saved.toPoint();
    if (OnAScreen(QRect(position, window.frameGeometry().size()))) window.move(position);
}

void RestoreWindowPlace(QWidget& window, const QString& group, QSize smallest, QSize largest) {
    const QVariant saved = OpenSettings()->value(Key(group, "Size"));
    if (saved.canConvert<QSize>() && saved.toSize().isValid()) {
        const QSize frame = window.frameGeometry().size() - window.size();
        window.resize(ClampOuterSize(saved.toSize(), smallest, largest) - frame);
    }
    RestoreWindowPosition(window, group);
}
