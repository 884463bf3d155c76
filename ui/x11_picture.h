// The display window's picture on an X server: a native child window into which the rows of the
// stretched picture that changed are put with core PutImage requests, so that showing a frame
// waits for no reply from the server. Painted through Qt instead, the picture goes through the
// window's MIT-SHM backing store, which before painting over pixels it handed to the server since
// its last round trip waits for a new one (GetInputFocus): several times a second for a game.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>

struct xcb_connection_t;

class X11Picture : public QWidget {
public:
    // Draws the note over a part of the picture: the painter paints on the picture in the
    // child's own (logical) coordinates.
    using Overlay = std::function<void(QPainter&)>;

    // The child of parent, or nullptr where Qt does not run on X11 or the server keeps pixels
    // in another layout than QImage::Format_RGB32's (a 24-bit TrueColor visual, 32 bits a pixel,
    // least significant byte first).
    static X11Picture* Create(QWidget* parent);
    ~X11Picture() override;

    // Puts the bands of picture rows at once (device pixels, each taken across the picture's
    // whole width), with the overlay drawn where they meet overlayArea (device pixels).
    void Put(const QImage& picture, const QRegion& bands, const QRect& overlayArea, const Overlay& overlay);
    // Black where no picture is yet.
    void PutBlack();

    // Called when the server needs the whole picture again (an expose).
    std::function<void()> OnExpose;

protected:
    QPaintEngine* paintEngine() const override { return nullptr; }
    void paintEvent(QPaintEvent* event) override;

private:
    X11Picture(QWidget* parent, xcb_connection_t* connection);
    bool Prepare();
    void PutRows(const uchar* pixels, int bytesPerLine, int top, int width, int height);

    xcb_connection_t* Connection;
    uint32_t Window = 0;
    uint32_t Gc = 0;
    uint8_t Depth = 0;
    QImage Scratch; // a band with the overlay drawn on it
};
