/*
 * Puts ready-made 32-bit pixel rows straight into a native X window over the connection Qt already
 * holds. Create builds the widget and keeps it only if Prepare finds a matching pixel layout, so
 * the other methods can rely on Window, Gc and Depth being set. Put then turns each changed band
 * into whole rows, draws the overlay on a copy where needed, and hands them to PutRows, which
 * splits them by request size. Requests are queued by xcb and sent on by a flush at the end of Put
 * and PutBlack.
 */
#include "ui/x11_picture.h"

#include <QGuiApplication>
#include <QPainter>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb allocates replies with malloc and leaves freeing them to the caller. A failed request gives
// a null reply, which becomes an empty pointer that Prepare can test.
template <typename Reply>
ReplyPointer<Reply> Owned(Reply* reply) {
    return ReplyPointer<Reply>(reply, &std::free);
}

// Whether pixels of this depth and visual are Format_RGB32's bytes: 0xAARRGGBB, 32 bits a
// pixel, least significant byte first (the alpha byte goes unused at depth 24).
bool KeepsRgb32(xcb_connection_t* connection, uint8_t depth, xcb_visualid_t visual) {
    // The setup data belongs to the connection and must not be freed.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || (depth != 24 && depth != 32)) return false;
    bool format = false;
    // A scanline pad of 32 with 32 bits a pixel means rows have no padding: a row is exactly width
    // * 4 bytes, the layout PutRows sends.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == depth) format = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    if (!format) return false;
    // A visual id is listed under a screen and a depth, so all of them are searched; an id found
    // nowhere counts as unsuitable.
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
        for (auto d = xcb_screen_allowed_depths_iterator(screen.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                           v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
    return false;
}

} // namespace

X11Picture* X11Picture::Create(QWidget* parent) {
    // nativeInterface gives null when Qt runs on another platform than X11.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return nullptr;
    auto* picture = new X11Picture(parent, x11->connection());
    if (picture->Prepare()) return picture;
    delete picture;
    return nullptr;
}

X11Picture::X11Picture(QWidget* parent, xcb_connection_t* connection) : QWidget(parent), Connection(connection) {
    // Qt paints nothing of it, and it takes no input: the display window under it takes the
    // mouse and the keys as before.
    setAttribute(Qt::WA_NativeWindow);
    // Together with the null paintEngine, this keeps Qt's backing store from drawing over the rows
    // put here.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

X11Picture::~X11Picture() {
    // Gc stays 0 when Prepare fails, so there is nothing to free then. The connection is Qt's and
    // goes with the application object, hence the check on qGuiApp.
    if (Gc != 0 && qGuiApp) xcb_free_gc(Connection, Gc);
}

// Two round trips, once: the native window's depth and visual.
bool X11Picture::Prepare() {
    // winId creates the native window if it does not exist yet; both queries below need its id.
    Window = static_cast<uint32_t>(winId());
    if (Window == 0) return false;
    const auto geometry = Owned(xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, Window), nullptr));
    const auto attributes =
        Owned(xcb_get_window_attributes_reply(Connection, xcb_get_window_attributes(Connection, Window), nullptr));
    // The null checks come first because the layout test reads both replies. Gc is created only
    // after this passes.
    if (!geometry || !attributes || !KeepsRgb32(Connection, geometry->depth, attributes->visual)) return false;
    Depth = geometry->depth;
    Gc = xcb_generate_id(Connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(Connection, Gc, Window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return true;
}

void X11Picture::paintEvent(QPaintEvent*) {
    // Nothing is drawn here: whoever set OnExpose has to put the picture again.
    if (OnExpose) OnExpose();
}

void X11Picture::PutRows(const uchar* pixels, int bytesPerLine, int top, int width, int height) {
    // A request holds at most the server's maximum length (in 4-byte units), its header included.
    const auto maxBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(Connection)) * 4 -
                          sizeof(xcb_put_image_request_t);
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    // With a limit of 65535 units, 262140 bytes less the 24-byte header leave 262116; at 1920
    // pixels a row takes 7680 bytes, so 34 rows go in one request. The width must not be 0, which
    // Put ensures by skipping empty bands.
    const int rowsPerPut = std::max(1, static_cast<int>(maxBytes / rowBytes));
    for (int row = 0; row < height; row += rowsPerPut) {
        const int rows = std::min(rowsPerPut, height - row);
        // Rows are contiguous only across the whole width: the caller puts whole rows.
        const uchar* first = pixels + static_cast<std::ptrdiff_t>(row) * bytesPerLine;
        xcb_put_image(Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, Window, Gc, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(rows), 0, static_cast<int16_t>(top + row), 0, Depth,
                      static_cast<uint32_t>(rows) * static_cast<uint32_t>(bytesPerLine), first);
    }
}

void X11Picture::Put(const QImage& picture, const QRegion& bands, const QRect& overlayArea, const Overlay& overlay) {
    // Without row padding, a band of whole rows is one contiguous block that can be sent as it
    // lies.
    if (picture.isNull() || picture.bytesPerLine() != picture.width() * 4) return;
    const QRect whole = picture.rect();
    for (const QRect& given : bands) {
        // A changed rectangle 20 x 10 at (100, 50) in a 640 x 480 picture becomes rows 50 to 59 at
        // the full 640 pixels.
        const QRect band = QRect(0, given.top(), whole.width(), given.height()).intersected(whole);
        if (band.isEmpty()) continue;
        const uchar* rows = picture.constScanLine(band.top());
        if (overlay && band.intersects(overlayArea)) {
            // The band with the overlay on it, in a picture-sized buffer kept between frames.
            if (Scratch.size() != picture.size()) Scratch = QImage(picture.size(), QImage::Format_RGB32);
            uchar* copy = Scratch.scanLine(band.top());
            std::copy(rows, rows + static_cast<std::ptrdiff_t>(band.height()) * picture.bytesPerLine(), copy);
            // The view owns no pixels: painting on it writes into Scratch, and the caller's
            // picture stays free of the overlay.
            QImage view(copy, band.width(), band.height(), picture.bytesPerLine(), QImage::Format_RGB32);
            const qreal ratio = picture.devicePixelRatio();
            view.setDevicePixelRatio(ratio);
            QPainter painter(&view);
            // The overlay draws in whole-picture coordinates, but the view starts at the band's
            // top. At ratio 2, a band from device row 200 shifts by 100 logical units, so logical
            // y 110 lands on row 20 of the band.
            painter.translate(0, -band.top() / ratio);
            overlay(painter);
            painter.end();
            rows = copy;
        }
        PutRows(rows, picture.bytesPerLine(), band.top(), band.width(), band.height());
    }
    xcb_flush(Connection);
}

void X11Picture::PutBlack() {
    const uint32_t black = 0;
    // The foreground stays changed in the shared Gc, which does no harm to PutRows: Z-pixmap
    // images ignore it.
    xcb_change_gc(Connection, Gc, XCB_GC_FOREGROUND, &black);
    const qreal ratio = devicePixelRatio();
    // X counts device pixels, so the logical size is scaled and rounded to nearest: 101 at ratio
    // 1.5 gives 151.5, filled as 152.
    const xcb_rectangle_t all{0, 0, static_cast<uint16_t>(width() * ratio + 0.5), static_cast<uint16_t>(height() * ratio + 0.5)};
    xcb_poly_fill_rectangle(Connection, Window, Gc, 1, &all);
    xcb_flush(Connection);
}
