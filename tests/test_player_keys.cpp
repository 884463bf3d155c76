// The player's own keys as the game's window hands them over: which key does what, once per
// press, a held action's release, and the keys left to the console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/input/player_keys.h"

namespace {

// Runs key events through DispatchPlayerKey and compares what it calls on a recording
// PlayerActions. The recorder turns each call into a string, such as "act 3" for an action
// numbered 3, and the helpers below build the expected strings in the same form. Each row of the
// table therefore checks two separate results: whether the key was taken, and which calls were
// made, in order and number.
struct RecordedActions : PlayerActions {
    std::vector<std::string> Done;
    void Act(PlayerAction action) override { Done.push_back("act " + std::to_string(static_cast<int>(action))); }
    void Hold(PlayerAction action, bool held) override {
        Done.push_back((held ? "hold " : "release ") + std::to_string(static_cast<int>(action)));
    }
};

// Must format exactly as RecordedActions does, since the two sides are compared as text; the same
// holds for Hold below.
std::string Act(PlayerAction action) { return "act " + std::to_string(static_cast<int>(action)); }
std::string Hold(PlayerAction action, bool held) {
    return (held ? "hold " : "release ") + std::to_string(static_cast<int>(action));
}

// Taken and Done are independent: a repeat or release of F6 is taken, so the console doesn't get
// it, yet makes no call.
TEST(PlayerKeyDispatch, EachKeyActsOncePerPressAndHeldKeysTakeTheirRelease) {
    struct Case {
        const char* Name;
        PlayerKeyEvent Event;
        bool Taken;
        std::vector<std::string> Done;
    };
    using namespace VirtualKey;
    // Fields left out of an event keep their defaults, so {F6} acts as a plain press; the third
    // field is Alt and the fourth Shift. Resumed separates the two kinds of key: Backspace calls
    // Hold with true again, while F6 and F7 make no second Act call. F3 shows that a resumed key
    // which isn't the player's is still left to the console.
    const Case cases[] = {
        {"Pause", {Pause}, true, {Act(PlayerAction::Pause)}},
        {"F6", {F6}, true, {Act(PlayerAction::Pause)}},
        {"F6 released", {F6, KeyStroke::Release}, true, {}},
        {"F6 repeated", {F6, KeyStroke::Repeat}, true, {}},
        {"F6 resumed after a repeat's release", {F6, KeyStroke::Resumed}, true, {}},
        {"F7 resumed after a repeat's release", {F7, KeyStroke::Resumed}, true, {}},
        {"F3 resumed is the console's", {F3, KeyStroke::Resumed}, false, {}},
        {"F9", {F9}, true, {Act(PlayerAction::Mute)}},
        {"F11", {F11}, true, {Act(PlayerAction::FullScreen)}},
        {"Alt+Enter", {Return, KeyStroke::Press, true}, true, {Act(PlayerAction::FullScreen)}},
        {"Enter alone is the console's", {Return}, false, {}},
        {"F12", {F12}, true, {Act(PlayerAction::Screenshot)}},
        {"F7", {F7}, true, {Act(PlayerAction::SaveState)}},
        {"F8", {F8}, true, {Act(PlayerAction::LoadState)}},
        {"F10", {F10}, true, {Act(PlayerAction::NextSlot)}},
        {"Shift+F10", {F10, KeyStroke::Press, false, true}, true, {Act(PlayerAction::PreviousSlot)}},
        {"Backspace", {Backspace}, true, {Hold(PlayerAction::Rewind, true)}},
        {"Backspace released", {Backspace, KeyStroke::Release}, true, {Hold(PlayerAction::Rewind, false)}},
        {"Backspace repeated", {Backspace, KeyStroke::Repeat}, true, {}},
        {"Backspace's repeat release", {Backspace, KeyStroke::RepeatRelease}, true, {}},
        // A repeat's release taken as one let go; its press holds again.
        {"Backspace resumed", {Backspace, KeyStroke::Resumed}, true, {Hold(PlayerAction::Rewind, true)}},
        {"Tab", {Tab}, true, {Hold(PlayerAction::FastForward, true)}},
        {"Tab released", {Tab, KeyStroke::Release}, true, {Hold(PlayerAction::FastForward, false)}},
        {"Escape ends the game elsewhere", {Escape}, false, {}},
        {"a console key", {Space}, false, {}},
        {"a console switch", {F1}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new recorder for each case keeps earlier calls out of the comparison, so a row can be
        // added or moved without changing the others.
        RecordedActions actions;
        EXPECT_EQ(DispatchPlayerKey(actions, c.Event), c.Taken);
        // Comparing the whole list also catches extra calls: an empty Done demands that nothing
        // was called.
        EXPECT_EQ(actions.Done, c.Done);
    }
}

} // namespace
