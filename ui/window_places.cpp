#include "ui/window_places.h"

#include <QEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>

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
        // A place that had not come to rest yet when the program ends is kept too.
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            if (Delay.isActive()) Save();
        });
        window.installEventFilter(this);
    }
    // The window goes (its children first): a move or resize that had not come to rest is kept.
    ~PlaceKeeper() override {
        if (Delay.isActive()) Save();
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
        // Full screen (or maximized) is no place to come back to: the place before it stays.
        if (Window.windowState() != Qt::WindowNoState) return;
        const auto settings = OpenSettings(); // the run's settings, written as the handle goes
        if (WithSize) {
            // The client area, which the window manager leaves as asked: its frame may not be
            // known yet when the place is given back, and a frame taken off a size then or
            // counted in a position would move and grow the window on every start.
            settings->setValue(Key(Group, "Position"), Window.geometry().topLeft());
            settings->setValue(Key(Group, "Size"), Window.size());
        } else {
            settings->setValue(Key(Group, "Position"), Window.pos());
        }
    }

    QWidget& Window;
    const QString Group;
    const bool WithSize;
    QTimer Delay;
};

// In 64 bits: a damaged settings file may hold any int, and the window's far corner must not
// overflow on the way.
bool OnAScreen(QPoint position, QSize size) {
    const int64_t left = position.x(), top = position.y();
    const int64_t right = left + size.width(), bottom = top + size.height();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        const int64_t areaLeft = area.x(), areaTop = area.y();
        const int64_t sharedWidth = std::min(right, areaLeft + area.width()) - std::max(left, areaLeft);
        const int64_t sharedHeight = std::min(bottom, areaTop + area.height()) - std::max(top, areaTop);
        if (sharedWidth >= VisibleMargin && sharedHeight >= VisibleMargin) return true;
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
    if (OnAScreen(position, window.frameGeometry().size())) window.move(position);
}

bool RestoreWindowPlace(QWidget& window, const QString& group, QSize smallest, QSize largest) {
    const auto settings = OpenSettings();
    // Earlier versions kept the outer size and the frame's corner: taken as the client's once,
    // the window comes back a frame larger and a frame's offset away, and stays there.
    const QVariant savedSize = settings->value(Key(group, "Size"));
    const bool sizeSaved = savedSize.canConvert<QSize>() && savedSize.toSize().isValid();
    const QSize frame = window.frameGeometry().size() - window.size(); // none yet under X11
    const QSize size =
        sizeSaved ? ClampOuterSize(savedSize.toSize(), smallest - frame, largest - frame) : window.size();
    const QVariant savedPosition = settings->value(Key(group, "Position"));
    if (savedPosition.canConvert<QPoint>() && OnAScreen(savedPosition.toPoint(), size))
        window.setGeometry(QRect(savedPosition.toPoint(), size)); // the client's place, however it is framed
    else
        window.resize(size);
    return sizeSaved;
}
