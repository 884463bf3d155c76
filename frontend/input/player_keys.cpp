#include "frontend/input/player_keys.h"

bool DispatchPlayerKey(PlayerActions& actions, const PlayerKeyEvent& event) {
    const PlayerAction action = PlayerActionOf(event.Key, event.AltHeld, event.ShiftHeld);
    if (action == PlayerAction::None) return false;
    if (event.AutoRepeat) return true;
    if (IsHeldAction(action))
        actions.Hold(action, event.Press);
    else if (event.Press)
        actions.Act(action);
    return true;
}
