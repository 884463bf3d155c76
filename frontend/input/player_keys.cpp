/*
 * Looks up a key's action and turns its stroke into Act or Hold calls.
 */
#include "frontend/input/player_keys.h"

bool DispatchPlayerKey(PlayerActions& actions, const PlayerKeyEvent& event) {
    const PlayerAction action = PlayerActionOf(event.Key, event.AltHeld, event.ShiftHeld);
    if (action == PlayerAction::None) return false;
    if (IsHeldAction(action)) {
        // Resumed must start the hold again, because the release before it was classed as Release
        // and ended it.
        if (event.Stroke == KeyStroke::Press || event.Stroke == KeyStroke::Resumed) actions.Hold(action, true);
        if (event.Stroke == KeyStroke::Release) actions.Hold(action, false);
    } else if (event.Stroke == KeyStroke::Press) {
        actions.Act(action);
    }
    return true;
}
