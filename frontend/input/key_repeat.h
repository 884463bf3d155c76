// Whether a key event of the game's window is a new press, the keyboard's auto-repeat of a key
// held, or a release, whatever the load on the machine. With X's detectable auto-repeat on, a key
// held sends presses only, the first one the press; without it each repeat is a release and a
// press with the same server time, which the toolkit can only pair when the press has already
// arrived (on a busy machine it often has not). The rule takes both: a press of a key that is
// down repeats it, and a press at the very time of the key's last release resumes it.
// Toolkit-free.
#pragma once

#include <array>
#include <cstdint>

enum class KeyStroke : uint8_t {
    Press,         // the key went down: a once-per-press action acts, a held one begins
    Repeat,        // the keyboard's auto-repeat of a key held: only keys that repeat act again
    Resumed,       // the press of a repeat whose release was taken as one: the key is down again
    Release,       // the key went up
    RepeatRelease, // a release the auto-repeat made, known as such: nothing changes
};

// Whether the key counts as down after the stroke.
constexpr bool KeepsKeyDown(KeyStroke stroke) {
    return stroke == KeyStroke::Press || stroke == KeyStroke::Repeat || stroke == KeyStroke::Resumed;
}

// A key event as the window received it.
struct KeyEventSeen {
    int Key = 0;            // the virtual key (0-255); others are taken at their word
    bool Press = true;      // false: a release
    uint32_t Time = 0;      // the server's time of the event in milliseconds; 0: unknown
    bool MarkedRepeat = false; // the toolkit's own guess
};

class KeyRepeatRule {
public:
    KeyStroke Classify(const KeyEventSeen& event);
    // The window lost the keyboard: a key held now is released elsewhere, unseen.
    void Forget() { Keys = {}; }

private:
    struct KeyState {
        bool Down = false;
        bool Released = false; // since the rule began or forgot
        uint32_t ReleasedAt = 0;
    };
    std::array<KeyState, 256> Keys{};
};
