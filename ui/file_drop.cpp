/*
 * Filters drags by their first local file and hands a dropped one to the main window through the
 * event loop.
 */
#include "ui/file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "ui/main_window.h"

namespace {

QString FirstLocalFile(const QMimeData* data) {
    if (!data) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

} // namespace

void AcceptFileDrag(QDragEnterEvent& event) {
    if (!FirstLocalFile(event.mimeData()).isEmpty()) event.acceptProposedAction();
}

void StartDroppedFile(QDropEvent& event) {
    const QString path = FirstLocalFile(event.mimeData());
    if (path.isEmpty() || !Form1) return;
    event.acceptProposedAction();
    TForm1* main = Form1;
    // The path is copied because the event is gone by then; with main as context, the call lapses
    // if that window is destroyed first.
    QTimer::singleShot(0, main, [main, path] { main->StartOutsideFile(path); });
}
