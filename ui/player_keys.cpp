#include "ui/player_keys.h"

#include <QKeyEvent>

#include "ui/display_window.h"
#include "ui/run_loop.h"

namespace {

enum class PlayerAction { None, Pause, Mute, FullScreen, Screenshot };

PlayerAction ActionOf(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Pause:
    case Qt::Key_F6:
        return PlayerAction::Pause;
    case Qt::Key_F9:
        return PlayerAction::Mute;
    case Qt::Key_F11:
        return PlayerAction::FullScreen;
    case Qt::Key_F12:
        return PlayerAction::Screenshot;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return event.modifiers() & Qt::AltModifier ? PlayerAction::FullScreen : PlayerAction::None;
    default:
        return PlayerAction::None;
    }
}

} // namespace

bool HandlePlayerKey(TForm2& window, const QKeyEvent& event) {
    const PlayerAction action = ActionOf(event);
    if (action == PlayerAction::None) return false;
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat()) return true; // once per press
    switch (action) {
    case PlayerAction::Pause:
        Session().TogglePause();
        break;
    case PlayerAction::Mute:
        Session().ToggleMute();
        break;
    case PlayerAction::FullScreen:
        window.ToggleFullScreen();
        break;
    case PlayerAction::Screenshot:
        window.SaveScreenshot();
        break;
    case PlayerAction::None:
        break;
    }
    return true;
}
