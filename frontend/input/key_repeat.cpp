#include "frontend/input/key_repeat.h"

KeyStroke KeyRepeatRule::Classify(const KeyEventSeen& event) {
    if (event.Key < 0 || event.Key >= static_cast<int>(Keys.size())) {
        if (!event.Press) return event.MarkedRepeat ? KeyStroke::RepeatRelease : KeyStroke::Release;
        return event.MarkedRepeat ? KeyStroke::Repeat : KeyStroke::Press;
    }
    KeyState& key = Keys[static_cast<std::size_t>(event.Key)];
    if (!event.Press) {
        if (event.MarkedRepeat) return KeyStroke::RepeatRelease;
        key = {false, true, event.Time};
        return KeyStroke::Release;
    }
    if (key.Down) return KeyStroke::Repeat;
    // A repeat of a key whose press went to another window: the key is not taken as down.
    if (event.MarkedRepeat) return KeyStroke::Repeat;
    key.Down = true;
    // The server stamps a repeat's release and press with one time; a person cannot.
    if (key.Released && event.Time != 0 && event.Time == key.ReleasedAt) return KeyStroke::Resumed;
    return KeyStroke::Press;
}
