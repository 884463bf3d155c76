/*
 * Asks the X server, on Qt's own connection, to send a held key as repeated presses without a
 * release between them. Without X11, the XKB extension or the server's agreement the answer is
 * false.
 */
#include "ui/x11_key_repeat.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
// xkb.h names a field "explicit", a C++ keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <memory>

namespace {

// xcb hands replies over as malloc memory that the caller must free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

} // namespace

bool UseDetectableAutoRepeat() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    // This reply belongs to xcb's cache, so it is not freed.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (!extension || !extension->present) return false;
    // The server refuses other XKB requests until the client has announced its version this way.
    const ReplyPtr<xcb_xkb_use_extension_reply_t> used(xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    if (!used || !used->supported) return false;
    // Only this flag changes; the toolkit's own per-client flags stay as it set them.
    constexpr uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const ReplyPtr<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(
        connection, xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0),
        nullptr));
    // The reply holds the flags now in force, so the bit confirms the change.
    return flags && (flags->value & detectable) != 0;
}
