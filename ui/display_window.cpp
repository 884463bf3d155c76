#include "ui/display_window.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "frontend/session/netplay_rules.h"
#include "frontend/input/key_map.h"
#include "ui/file_drop.h"
#include "ui/main_window.h"
#include "ui/player_keys.h"
#include "ui/qt_keys.h"
#include "ui/run_loop.h"
#include "ui/screenshot.h"
#include "ui/window_places.h"
#include "ui/x11_picture.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    Form2 = this;
    setWindowTitle(QStringLiteral("Form2"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    ApplyOuterSizeLimits();
    resize(InitialSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.center() - QPoint(InitialSize.width() / 2, InitialSize.height() / 2));
    }
    RememberWindowPlace(*this, DisplayWindowPlace, true);
    NoteTimer.setSingleShot(true);
    connect(&NoteTimer, &QTimer::timeout, this, [this] {
        Notes.BriefTimeUp();
        UpdateNote();
    });
}

TForm2::~TForm2() {
    if (Form2 == this) Form2 = nullptr;
}

QSize TForm2::FrameSize() const { return isVisible() ? frameGeometry().size() - size() : QSize(0, 0); }

void TForm2::ApplyOuterSizeLimits() {
    // Qt limits the client area; the limits are outer sizes, so take the frame off.
    KnownFrame = FrameSize();
    setMinimumSize(SmallestSize - KnownFrame);
    setMaximumSize(LargestSize - KnownFrame);
}

void TForm2::FollowFrame() {
    // A window manager may frame the window only after it is shown: the limits follow the frame,
    // the client area stays as restored or as resized from outside meanwhile. Only the initial
    // size is an outer one, kept while nothing else sized the window.
    if (windowState() != Qt::WindowNoState || LeavingFullScreen) return;
    if (KeepInitialOuterSize && size() != InitialSize - KnownFrame) KeepInitialOuterSize = false;
    if (FrameSize() != KnownFrame) {
        ApplyOuterSizeLimits();
        if (KeepInitialOuterSize) {
            KeepInitialOuterSize = false;
            resize(InitialSize - KnownFrame);
        }
    }
    // A window manager need not keep to the limits; resizes from outside are held to them here.
    const QSize bounded = size().expandedTo(minimumSize()).boundedTo(maximumSize());
    if (bounded != size()) resize(bounded);
}

void TForm2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!SizedOnce) {
        OnX11 = X11Picture::Create(this); // the window exists now
        if (OnX11) {
            OnX11->setGeometry(PictureRect());
            OnX11->OnExpose = [this] { ShowWholePictureOnX11(); };
            OnX11->show();
        }
    }
    if (windowState() == Qt::WindowNoState) ApplyOuterSizeLimits();
    if (!SizedOnce) {
        SizedOnce = true;
        resize(InitialSize - (frameGeometry().size() - size()));
        KeepInitialOuterSize = !RestoreWindowPlace(*this, DisplayWindowPlace, SmallestSize, LargestSize);
    }
}

QRect TForm2::PictureRect() const {
    if (!isFullScreen()) return rect();
    // Full screen keeps the proportions of the window's initial size, centred on black.
    const QSize fitted = InitialSize.scaled(size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

namespace {

QFont NoteFont(const QRect& picture) {
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(12, picture.height() / 18));
    return font;
}

} // namespace

QRegion TForm2::StretchOnto(const QRect& target, std::span<const uint8_t> changedRows) {
    const qreal ratio = devicePixelRatio();
    const QRegion changed = Stretched.Draw(*Picture, changedRows, (QSizeF(target.size()) * ratio).toSize(), ratio);
    if (OnX11) UnshownBands += changed;
    QRegion shown;
    for (const QRect& band : changed) {
        // Device rows back to window rows, rounded outwards.
        const int top = static_cast<int>(band.top() / ratio);
        const int bottom = static_cast<int>((band.bottom() + 1) / ratio + 0.999);
        shown += QRect(target.left(), target.top() + top, target.width(), bottom - top);
    }
    return shown;
}

void TForm2::StretchSurface(const QImage& surface) {
    Stretched.MarkAllRowsChanged();
    StretchSurface(surface, {});
}

void TForm2::StretchSurface(const QImage& surface, std::span<const uint8_t> changedRows) {
    if (Picture != &surface) Stretched.MarkAllRowsChanged();
    Picture = &surface;
    const QRegion changed = StretchOnto(PictureRect(), changedRows);
    if (OnX11) return; // shown by RepaintChanged
    Unpainted += changed;
    update(changed);
}

void TForm2::RepaintChanged() {
    if (OnX11) {
        ShowOnX11(std::exchange(UnshownBands, QRegion()));
        return;
    }
    if (Unpainted.isEmpty()) return;
    repaint(Unpainted);
}

QRegion TForm2::DeviceBands(const QRegion& window) const {
    const QRect target = PictureRect();
    const qreal ratio = devicePixelRatio();
    QRegion bands;
    for (const QRect& rect : window) {
        const QRect part = rect.intersected(target).translated(-target.topLeft());
        if (part.isEmpty()) continue;
        const int top = static_cast<int>(part.top() * ratio);
        const int bottom = static_cast<int>((part.bottom() + 1) * ratio + 0.999);
        bands += QRect(0, top, Stretched.Image().width(), bottom - top);
    }
    return bands;
}

void TForm2::ShowOnX11(const QRegion& deviceBands) {
    if (deviceBands.isEmpty()) return;
    const QRect target = PictureRect();
    const QRect note = NoteRect();
    const auto drawNote = [this, target](QPainter& painter) {
        painter.translate(-target.topLeft()); // the child's coordinates are the picture's
        DrawNote(painter, target);
    };
    const QRegion overlayBand = DeviceBands(note);
    OnX11->Put(Stretched.Image(), deviceBands, overlayBand.boundingRect(), note.isEmpty() ? X11Picture::Overlay() : drawNote);
}

// The whole picture again: the child window was exposed (shown, resized, uncovered).
void TForm2::ShowWholePictureOnX11() {
    if (OnX11->geometry() != PictureRect()) OnX11->setGeometry(PictureRect());
    if (!Picture || Picture->isNull()) {
        OnX11->PutBlack();
        return;
    }
    const QRect target = PictureRect();
    if (Stretched.Image().size() != (QSizeF(target.size()) * devicePixelRatio()).toSize()) StretchOnto(target, {});
    UnshownBands = QRegion();
    ShowOnX11(QRegion(Stretched.Image().rect()));
}

void TForm2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Unpainted = QRegion();
    if (OnX11) { // the child window shows the picture; in full screen this is black around it
        painter.setClipRegion(QRegion(rect()) - PictureRect());
        painter.fillRect(rect(), Qt::black);
        return;
    }
    if (!Picture || Picture->isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const QRect target = PictureRect();
    // A new size draws the whole picture again.
    if (Stretched.Image().size() != (QSizeF(target.size()) * devicePixelRatio()).toSize()) StretchOnto(target, {});
    if (target != rect()) painter.fillRect(rect(), Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(target.topLeft(), Stretched.Image());
    DrawNote(painter, target);
}

void TForm2::DrawNote(QPainter& painter, const QRect& target) const {
    const QString note = ShownNote();
    if (note.isEmpty()) return;
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect box = NoteRect();
    painter.fillRect(box, QColor(0, 0, 0, 160));
    painter.setPen(Qt::white);
    painter.setFont(NoteFont(target));
    painter.drawText(box, Qt::AlignCenter, note);
}

void TForm2::ShowNote(const QString& text, bool lasting) {
    const NoteRule::Timer timer = Notes.Show(text.toStdString(), lasting);
    if (timer == NoteRule::Timer::Start) NoteTimer.start(NoteRule::BriefNoteTime);
    if (timer == NoteRule::Timer::Stop) NoteTimer.stop();
    UpdateNote();
}

// The note's box at the picture's top left, its text's size following the picture's.
QRect TForm2::NoteRect() const {
    const QString note = ShownNote();
    if (note.isEmpty()) return {};
    const QRect target = PictureRect();
    const QFontMetrics metrics(NoteFont(target));
    const int margin = metrics.height() / 3;
    const QSize size(metrics.horizontalAdvance(note) + 2 * margin, metrics.height() + margin);
    return QRect(target.topLeft() + QPoint(margin, margin), size).intersected(target);
}

void TForm2::UpdateNote() {
    const QRect shown = NoteRect();
    const QRegion again = QRegion(ShownNoteRect) + shown; // the picture again where the old note was
    ShownNoteRect = shown;
    if (OnX11 && Picture && !Picture->isNull() && !Stretched.Image().isNull())
        ShowOnX11(DeviceBands(again));
    else
        update(again);
}

void TForm2::FormKeyDown(int& key) {
    if (IsSwitchKey(Input().Keys.KeysInUse(), key)) Session().SwitchKeyPressed();
    if (Input().Keys.ApplyKeyDown(key)) {
        Session().RequestStop();
        close();
    }
    key = 0;
}

void TForm2::FormKeyUp(int& key) {
    Input().Keys.ApplyKeyUp(key);
    key = 0;
}

bool TForm2::event(QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) FollowFrame();
    if (OnX11 && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange))
        OnX11->setGeometry(PictureRect());
    // A new size shows the whole picture again, the note at the size that follows the picture's.
    if (event->type() == QEvent::Resize) ShownNoteRect = NoteRect();
    // A key held while the window loses the keyboard never reports its release here: rewind and
    // fast-forward end with the focus.
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::WindowDeactivate) {
        Session().HoldRewind(false);
        Session().HoldFastForward(false);
        Repeats.Forget();
    }
    // Every key is the game's, Tab included: take them before Qt's focus handling sees them.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = VirtualKeyFromQt(keyEvent->key());
        // On X11 the event's time is the server's.
        const KeyStroke stroke = Repeats.Classify({key, event->type() == QEvent::KeyPress,
                                                   static_cast<uint32_t>(keyEvent->timestamp()),
                                                   keyEvent->isAutoRepeat()});
        if (HandlePlayerKey(*this, *keyEvent, stroke)) {
            event->accept();
            return true;
        }
        // Auto-repeat repeats the press only, and not even that for a toggle switch.
        if (stroke == KeyStroke::Press || (KeepsKeyDown(stroke) && Input().Keys.AutoRepeatApplies(key)))
            FormKeyDown(key);
        else if (stroke == KeyStroke::Release)
            FormKeyUp(key);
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
    Input().Keys.ApplyMouseDown(at.x(), at.y(), width(), height());
}

void TForm2::mouseReleaseEvent(QMouseEvent*) { Input().Keys.ApplyMouseUp(); }

void TForm2::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(*event); }

void TForm2::dropEvent(QDropEvent* event) { StartDroppedFile(*event); }

void TForm2::SaveScreenshot() {
    QString savedOrError;
    if (!Form1 || ::SaveScreenshot(Form1->xmg.Surfaces[0], Form1->LoadedCartridge, savedOrError)) return;
    Session().StopSound(); // not the last frame looping while the message is read
    QMessageBox::warning(this, QApplication::applicationName(), savedOrError);
    Session().ResumeInterruptedRun();
}

void TForm2::ToggleFullScreen() {
    if (isFullScreen()) {
        LeaveFullScreen();
    } else {
        // Back again before the window manager has given the place back: that place still counts.
        if (!LeavingFullScreen) PlaceBeforeFullScreen = geometry();
        LeavingFullScreen = false;
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); // the window's limits are no screen's
        showFullScreen();
        // A window manager without full screen (twm), or none, leaves the window as it was.
        ++FullScreenRequests;
        QTimer::singleShot(FullScreenWaitMs, this, [this, request = FullScreenRequests] {
            if (request == FullScreenRequests && isFullScreen()) CoverScreenIfNotCovered();
        });
    }
}

void TForm2::CoverScreenIfNotCovered() {
    const QScreen* shown = screen();
    if (!shown || geometry() == shown->geometry()) return;
    // The client area on the whole screen, by itself: a window manager that keeps its frame
    // around it (twm) has the frame off the screen. Not frameless by flags: changing them unmaps
    // and maps the window again, and when the game ends meanwhile twm maps it anyway and leaves it
    // on the screen. The native window is placed: the widget's setGeometry() would end its
    // full-screen state.
    if (QWindow* native = windowHandle()) native->setGeometry(shown->geometry());
    raise();
}

void TForm2::LeaveFullScreen() {
    // Not showNormal(): a window the game's end has hidden already stays hidden (shown and hidden
    // again at once, twm may map it anyway and leave it on the screen).
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    // The place from before, whatever the window manager remembers of it; then the limits, which
    // the place keeps to.
    setGeometry(PlaceBeforeFullScreen);
    ApplyOuterSizeLimits();
    // The window manager answers late, with a size of its own meanwhile (the screen's) and a
    // frame again: neither is followed until it is done, then the place from before wins.
    LeavingFullScreen = true;
    QTimer::singleShot(FullScreenWaitMs, this, [this, request = ++FullScreenRequests] {
        if (request != FullScreenRequests) return;
        LeavingFullScreen = false;
        if (windowState() != Qt::WindowNoState || !isVisible()) return;
        if (geometry() != PlaceBeforeFullScreen) setGeometry(PlaceBeforeFullScreen);
        FollowFrame();
    });
}

void TForm2::closeEvent(QCloseEvent* event) {
    Session().RequestStop();
    event->accept();
}
