#include "ui/player_keys.h"

#include <QKeyEvent>

#include "frontend/player_keys.h"
#include "ui/display_window.h"
#include "ui/qt_keys.h"
#include "ui/run_loop.h"

namespace {

PlayerAction ActionOf(const QKeyEvent& event) {
    return PlayerActionOf(VirtualKeyFromQt(event.key()), event.modifiers().testFlag(Qt::AltModifier));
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
