#include "ui/player_keys.h"

#include <QKeyEvent>

#include "frontend/input/player_keys.h"
#include "ui/display_window.h"
#include "ui/qt_keys.h"
#include "ui/run_loop.h"

namespace {

PlayerAction ActionOf(const QKeyEvent& event) {
    return PlayerActionOf(VirtualKeyFromQt(event.key()), event.modifiers().testFlag(Qt::AltModifier),
                          event.modifiers().testFlag(Qt::ShiftModifier));
}

} // namespace

bool HandlePlayerKey(TForm2& window, const QKeyEvent& event) {
    const PlayerAction action = ActionOf(event);
    if (action == PlayerAction::None) return false;
    if (event.isAutoRepeat()) return true; // once per press; a held key's repeats change nothing
    if (IsHeldAction(action)) {
        const bool held = event.type() == QEvent::KeyPress;
        if (action == PlayerAction::Rewind)
            Session().HoldRewind(held);
        else
            Session().HoldFastForward(held);
        return true;
    }
    if (event.type() != QEvent::KeyPress) return true;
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
    case PlayerAction::SaveState:
        Session().SaveStateSlot();
        break;
    case PlayerAction::LoadState:
        Session().LoadStateSlot();
        break;
    case PlayerAction::NextSlot:
        Session().NextSlot();
        break;
    case PlayerAction::PreviousSlot:
        Session().PreviousSlot();
        break;
    case PlayerAction::Rewind:
    case PlayerAction::FastForward:
    case PlayerAction::None:
        break;
    }
    return true;
}
