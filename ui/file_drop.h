// Cartridge files dropped on the main window or the game's window start as if chosen through
// File > Load; of several files, the first.
#pragma once

#include <QString>

class QDragEnterEvent;
class QDropEvent;

// Accepts a drag that carries at least one local file.
void AcceptFileDrag(QDragEnterEvent& event);
// Starts the first dropped local file once the drop has been answered: a game's run must not
// keep the dragging program waiting for the drop to finish.
void StartDroppedFile(QDropEvent& event);
