// The player's own keys in the game's window, beside the console's: Escape ends the game, Pause
// and F6 pause, F9 mutes, F11 and Alt+Enter toggle full screen, F12 saves a screenshot. One row
// per action; the game's window, the keyboard window's refusals and --help read this table.
// Toolkit-free.
#pragma once

#include <array>
#include <cstdint>

#include "frontend/virtual_keys.h"

// What the game's window does itself for a player's key. Escape's row has None: it ends the game
// through the console's key handling (ApplyKeyDown) and the main window's key preview, so the
// game's window lets it pass.
enum class PlayerAction : uint8_t { None, Pause, Mute, FullScreen, Screenshot };

struct PlayerKeyStroke {
    int Key = VirtualKey::Unmapped;
    bool WithAlt = false; // acts only with Alt held; without, the key stays free for the console
};

struct PlayerKey {
    std::array<PlayerKeyStroke, 2> Strokes; // an unused second stroke is Unmapped
    PlayerAction Action;
    const char* Keys; // as the usage names them
    const char* Help; // what the key does, for the usage
};

inline constexpr std::array<PlayerKey, 5> PlayerKeys{{
    {{{{VirtualKey::Escape}}}, PlayerAction::None, "Escape", "ends the game (also in the main window)"},
    {{{{VirtualKey::Pause}, {VirtualKey::F6}}}, PlayerAction::Pause, "Pause or F6", "pauses and resumes the game"},
    {{{{VirtualKey::F9}}}, PlayerAction::Mute, "F9", "mutes and unmutes the sound (kept for the next start)"},
    {{{{VirtualKey::F11}, {VirtualKey::Return, true}}}, PlayerAction::FullScreen, "F11 or Alt+Enter",
     "full screen and back"},
    {{{{VirtualKey::F12}}}, PlayerAction::Screenshot, "F12",
     "saves the picture as a PNG in Tenbrook/ in your pictures folder"},
}};

// The action of the key, pressed with or without Alt; other modifiers do not matter.
constexpr PlayerAction PlayerActionOf(int virtualKey, bool altHeld) {
    for (const PlayerKey& key : PlayerKeys)
        for (const PlayerKeyStroke& stroke : key.Strokes)
            if (stroke.Key != VirtualKey::Unmapped && stroke.Key == virtualKey && (altHeld || !stroke.WithAlt))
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
