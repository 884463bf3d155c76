// The display window: shows the running game and takes its keyboard and mouse input.
#pragma once

#include <cstdint>
#include <span>

#include <QImage>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "frontend/display/note_rule.h"
#include "frontend/input/key_repeat.h"
#include "ui/stretched_picture.h"

class TForm2 : public QWidget {
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Outer window sizes (frame and caption included).
    static constexpr QSize InitialSize{480, 450};
    static constexpr QSize SmallestSize{160, 160};
    static constexpr QSize LargestSize{1024, 768};

    // Stretches surface onto the whole client area without smoothing (in full screen onto the
    // largest rectangle of the window's proportions) and marks what changed for painting; the
    // surface must outlive the window or the next call.
    void StretchSurface(const QImage& surface);
    // The same for only the surface rows flagged (one flag per row from the top): the caller
    // wrote no other row since the last stretch except through the image's own calls.
    void StretchSurface(const QImage& surface, std::span<const uint8_t> changedRows);
    // Paints at once what the last stretches changed.
    void RepaintChanged();

    // Full screen and back to the window's place from before (F11, Alt+Enter); where the window
    // manager does not make the window full screen (or there is none), it covers the screen itself.
    void ToggleFullScreen();
    // The current picture as a PNG in the pictures folder (F12); a failure is shown, the game goes on.
    void SaveScreenshot();

    // A short note over the picture ("State 3 saved", "Paused"), drawn onto the window only, never
    // into the surface or a screenshot. A brief note goes after about two seconds; a lasting one
    // stays until another lasting one or an empty text replaces it, and shows while no brief
    // note does.
    void ShowNote(const QString& text, bool lasting);
    QString ShownNote() const { return QString::fromStdString(Notes.Shown()); }
    static constexpr int NoteMilliseconds = static_cast<int>(NoteRule::BriefNoteTime.count());

    void FormKeyDown(int& key);
    void FormKeyUp(int& key);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QSize FrameSize() const;
    void ApplyOuterSizeLimits();
    void FollowFrame();
    void CoverScreenIfNotCovered();
    void LeaveFullScreen();

    QRect PictureRect() const;
    // Stretches the surface rows flagged (and any that StretchedPicture::Draw must draw again)
    // onto target; returns the window region that changed.
    QRegion StretchOnto(const QRect& target, std::span<const uint8_t> changedRows);

    QRect NoteRect() const;
    void UpdateNote();
    void DrawNote(QPainter& painter, const QRect& target) const;

    // On X11 the picture shows in a child window of its own (see ui/x11_picture.h).
    void ShowOnX11(const QRegion& deviceBands);
    void ShowWholePictureOnX11();
    // Window rectangles as bands of picture rows, in device pixels.
    QRegion DeviceBands(const QRegion& window) const;
    class X11Picture* OnX11 = nullptr;
    QRegion UnshownBands; // device bands of the picture stretched since they were last put on X11

    KeyRepeatRule Repeats; // a press, a repeat or a release, from what the server says

    NoteRule Notes;
    QTimer NoteTimer;
    QRect ShownNoteRect; // where the note shown last was drawn

    const QImage* Picture = nullptr;
    StretchedPicture Stretched;
    QRegion Unpainted; // changed by stretches since the last paint
    bool SizedOnce = false;
    bool KeepInitialOuterSize = false; // until the frame is known, on a start with no remembered place
    QSize KnownFrame{0, 0}; // the frame the size limits were made for
    // Full screen: the client area to go back to; whether the window manager is still taking the
    // window out of full screen; how long a window manager has to make the window full screen (or
    // to give it back) before the window does so itself; the toggles so far, so that a late check
    // of an earlier one does nothing.
    QRect PlaceBeforeFullScreen;
    bool LeavingFullScreen = false;
    static constexpr int FullScreenWaitMs = 300;
    uint32_t FullScreenRequests = 0;
};

extern TForm2* Form2;
