/*
 * Chooses the notes a netplay game shows and tells the panel's switch keys from other keys, each
 * answer worked out from the arguments alone, so the lasting note follows whatever NetplayView the
 * caller fills in.
 */
#include "frontend/session/netplay_rules.h"

#include "frontend/input/console_inputs.h"

const char* NetplayRefusedNote(NetplayRefused control) {
    switch (control) {
    case NetplayRefused::Rewind: return "No rewind during netplay";
    case NetplayRefused::LoadState: return "No state loads during netplay";
    case NetplayRefused::FastForward: return "No fast-forward during netplay";
    }
    return "";
}

std::string HostWaitingNote(uint16_t port) { return "Waiting for the other player on port " + std::to_string(port); }

bool IsSwitchKey(const KeyAssignment& keys, int virtualKey) {
    for (const ConsoleInputRow& row : ConsoleInputTable)
        if (row.Owner == InputOwner::Panel && keys[row.Input] == virtualKey) return true;
    return false;
}

std::string NetplayLastingNote(const NetplayView& view) {
    if (view.Phase == NetplayPhase::Connecting || view.Phase == NetplayPhase::Transfer)
        return view.Role == NetplayRole::Host && view.Phase == NetplayPhase::Connecting ? HostWaitingNote(view.Port)
                                                                                       : JoiningNote;
    if (view.Phase != NetplayPhase::Running) return {};
    if (view.PausedHere) return "Paused"; // the local pause's note, as in a game played alone
    if (view.PausedThere) return PeerPausedNote;
    // Tested after both pauses, so a pause hides the wait. With WaitingSince at 1,000,000 the note
    // starts at Now 1,500,000; adding to WaitingSince, not subtracting it from Now, keeps an
    // earlier Now from wrapping round.
    if (view.WaitingSince != 0 && view.Now >= view.WaitingSince + PeerWaitNoteAfterMicros) return PeerWaitNote;
    return {};
}
