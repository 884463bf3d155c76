// The player's own keys in the game's window, beside the console's: Escape ends the game, Pause
// and F6 pause, F9 mutes, F11 and Alt+Enter toggle full screen, F12 saves a screenshot, F7 and F8
// save and load the current state slot, F10 and Shift+F10 choose the slot, Backspace held rewinds
// and Tab held fast-forwards. One row
// per action; the game's window, the keyboard window's refusals and --help read this table.
// Toolkit-free.
#pragma once

#include <array>
#include <cstdint>

#include "frontend/input/key_repeat.h"
#include "frontend/input/virtual_keys.h"

// What the game's window does itself for a player's key. Escape's row has None: it ends the game
// through the console's key handling (ApplyKeyDown) and the main window's key preview, so the
// game's window lets it pass.
enum class PlayerAction : uint8_t {
    None, Pause, Mute, FullScreen, Screenshot, SaveState, LoadState, NextSlot, PreviousSlot, Rewind, FastForward
};

// Whether the action lasts while its key is held (its release ends it) instead of acting once
// per press.
constexpr bool IsHeldAction(PlayerAction action) {
    return action == PlayerAction::Rewind || action == PlayerAction::FastForward;
}

struct PlayerKeyStroke {
    int Key = VirtualKey::Unmapped;
    bool WithAlt = false; // acts only with Alt held; without, the key stays free for the console
    bool WithShift = false; // acts only with Shift held; a row after it takes the key without
};

struct PlayerKey {
    std::array<PlayerKeyStroke, 2> Strokes; // an unused second stroke is Unmapped
    PlayerAction Action;
    const char* Keys; // as the usage names them
    const char* Help; // what the key does, for the usage
};

inline constexpr std::array<PlayerKey, 11> PlayerKeys{{
    {{{{VirtualKey::Escape}}}, PlayerAction::None, "Escape", "ends the game (also in the main window)"},
    {{{{VirtualKey::Pause}, {VirtualKey::F6}}}, PlayerAction::Pause, "Pause or F6", "pauses and resumes the game"},
    {{{{VirtualKey::F9}}}, PlayerAction::Mute, "F9", "mutes and unmutes the sound (kept for the next start)"},
    {{{{VirtualKey::F11}, {VirtualKey::Return, true}}}, PlayerAction::FullScreen, "F11 or Alt+Enter",
     "full screen and back"},
    {{{{VirtualKey::F12}}}, PlayerAction::Screenshot, "F12",
     "saves the picture as a PNG in Tenbrook/ in your pictures folder"},
    {{{{VirtualKey::F7}}}, PlayerAction::SaveState, "F7", "saves the game's state in the current slot"},
    {{{{VirtualKey::F8}}}, PlayerAction::LoadState, "F8", "loads the current slot's state"},
    {{{{VirtualKey::F10, false, true}}}, PlayerAction::PreviousSlot, "Shift+F10", "the slot before (1 to 9)"},
    {{{{VirtualKey::F10}}}, PlayerAction::NextSlot, "F10", "the next state slot (1 to 9, round)"},
    {{{{VirtualKey::Backspace}}}, PlayerAction::Rewind, "Backspace (held)", "plays the last 60 seconds backwards"},
    {{{{VirtualKey::Tab}}}, PlayerAction::FastForward, "Tab (held)", "runs the game up to 8 times as fast"},
}};

// The action of the key, pressed with or without Alt and Shift; other modifiers do not matter.
constexpr PlayerAction PlayerActionOf(int virtualKey, bool altHeld, bool shiftHeld = false) {
    for (const PlayerKey& key : PlayerKeys)
        for (const PlayerKeyStroke& stroke : key.Strokes)
            if (stroke.Key != VirtualKey::Unmapped && stroke.Key == virtualKey && (altHeld || !stroke.WithAlt) &&
                (shiftHeld || !stroke.WithShift))
                return key.Action;
    return PlayerAction::None;
}

// Whether the key is the player's whatever the modifiers, so never a console input's key.
constexpr bool IsPlayersOwnKey(int virtualKey) {
    for (const PlayerKey& key : PlayerKeys)
        for (const PlayerKeyStroke& stroke : key.Strokes)
            if (stroke.Key != VirtualKey::Unmapped && stroke.Key == virtualKey && !stroke.WithAlt) return true;
    return false;
}

// What the player's keys reach: the game's window and its session.
class PlayerActions {
public:
    virtual ~PlayerActions() = default;
    // A once-per-press action (not None, not held).
    virtual void Act(PlayerAction action) = 0;
    // A held action's key went down (held) or up.
    virtual void Hold(PlayerAction action, bool held) = 0;
};

// A key event of the game's window, as the window's KeyRepeatRule classed it.
struct PlayerKeyEvent {
    int Key = VirtualKey::Unmapped;
    KeyStroke Stroke = KeyStroke::Press;
    bool AltHeld = false;
    bool ShiftHeld = false;
};

// True when the key is one of the player's own and was acted on (or was an auto-repeat of one,
// which changes nothing: the actions are once per press); a held action lasts from its press to
// its release, also over a repeat's release taken as one. Escape and the console's keys are not
// taken.
bool DispatchPlayerKey(PlayerActions& actions, const PlayerKeyEvent& event);
