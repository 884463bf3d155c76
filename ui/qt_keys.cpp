#include "ui/qt_keys.h"

#include <Qt>

#include "ui/key_map.h"

int VirtualKeyFromQt(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F5) return VirtualKey::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Left: return VirtualKey::Left;
    case Qt::Key_Up: return VirtualKey::Up;
    case Qt::Key_Right: return VirtualKey::Right;
    case Qt::Key_Down: return VirtualKey::Down;
    case Qt::Key_Space: return VirtualKey::Space;
    case Qt::Key_Control: return VirtualKey::Ctrl;
    case Qt::Key_Escape: return VirtualKey::Escape;
    default: return VirtualKey::Unmapped;
    }
}
