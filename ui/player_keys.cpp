/*
 * Translates a Qt key event into a virtual-key code, its stroke and the Alt and Shift states, and
 * hands these to DispatchPlayerKey. The resulting action comes back through WindowAndSession,
 * which passes it to the game's window or to the session.
 */
#include "ui/player_keys.h"

#include <QKeyEvent>

#include "frontend/input/player_keys.h"
#include "ui/display_window.h"
#include "ui/qt_keys.h"
#include "ui/run_loop.h"

namespace {

// The player's keys reach the game's window and the player's session.
class WindowAndSession : public PlayerActions {
public:
    explicit WindowAndSession(TForm2& window) : Window(window) {}
    void Act(PlayerAction action) override {
        switch (action) {
        case PlayerAction::Pause: Session().TogglePause(); break;
        case PlayerAction::Mute: Session().ToggleMute(); break;
        case PlayerAction::FullScreen: Window.ToggleFullScreen(); break;
        case PlayerAction::Screenshot: Window.SaveScreenshot(); break;
        case PlayerAction::SaveState: Session().SaveStateSlot(); break;
        case PlayerAction::LoadState: Session().LoadStateSlot(); break;
        case PlayerAction::NextSlot: Session().NextSlot(); break;
        case PlayerAction::PreviousSlot: Session().PreviousSlot(); break;
        // Rewind and fast-forward last as long as their key is down, so they go through Hold,
        // which is told of both the start and the end.
        case PlayerAction::Rewind:
        case PlayerAction::FastForward:
        case PlayerAction::None: break;
        }
    }
    void Hold(PlayerAction action, bool held) override {
        if (action == PlayerAction::Rewind)
            Session().HoldRewind(held);
        else if (action == PlayerAction::FastForward)
            Session().HoldFastForward(held);
    }

private:
    // Not owned; the adapter is a local of HandlePlayerKey and lasts for one event, so it keeps
    // nothing between a press and its release.
    TForm2& Window;
};

} // namespace

bool HandlePlayerKey(TForm2& window, const QKeyEvent& event, KeyStroke stroke) {
    WindowAndSession actions(window);
    return DispatchPlayerKey(actions, {VirtualKeyFromQt(event.key()), stroke,
                                       event.modifiers().testFlag(Qt::AltModifier),
                                       event.modifiers().testFlag(Qt::ShiftModifier)});
}
