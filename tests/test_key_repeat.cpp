// Telling a key's press from its auto-repeat and its release by what the X server says: with
// detectable auto-repeat (presses only while held), without it (a release and a press at one
// server time, which the toolkit may or may not have paired), and after the window lost the keyboard.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/input/key_repeat.h"
#include "frontend/input/virtual_keys.h"

namespace {

// One event and the stroke expected for it. The answer depends on the steps before it, so the
// order within a case matters.
struct Step {
    KeyEventSeen Event;
    KeyStroke Expected;
};

constexpr int F3 = VirtualKey::F3;
constexpr int Left = VirtualKey::Left;

// Times are the server's, in milliseconds. marked says that the toolkit itself paired this event
// as part of an auto-repeat.
KeyEventSeen Down(int key, uint32_t time, bool marked = false) { return {key, true, time, marked}; }
KeyEventSeen Up(int key, uint32_t time, bool marked = false) { return {key, false, time, marked}; }

// An unmarked press is a Repeat while its key is down, Resumed if it has the same time as the
// key's last release, and otherwise a Press. So a release at 600 and a press at 600 give Resumed,
// while 200 and 201 give Press. Time 0 never matches, and a key outside the table has no
// remembered state, so its second unmarked press is a Press again.
TEST(KeyRepeatRule, ClassesEachEventOfAHoldOnceWhateverTheServerAndToolkitSay) {
    using enum KeyStroke;
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
    };
    const Case cases[] = {
        {"detectable auto-repeat: presses only while held",
         {{Down(F3, 100), Press}, {Down(F3, 600), Repeat}, {Down(F3, 633), Repeat}, {Up(F3, 900), Release},
          {Down(F3, 1500), Press}}},
        {"the toolkit paired each repeat's release and press",
         {{Down(F3, 100), Press}, {Up(F3, 600, true), RepeatRelease}, {Down(F3, 600, true), Repeat},
          {Up(F3, 633, true), RepeatRelease}, {Down(F3, 633, true), Repeat}, {Up(F3, 900), Release}}},
        {"busy: the press came too late to be paired, the server's time tells",
         {{Down(F3, 100), Press}, {Up(F3, 600), Release}, {Down(F3, 600), Resumed}, {Up(F3, 633), Release},
          {Down(F3, 633), Resumed}, {Up(F3, 900), Release}, {Down(F3, 1500), Press}}},
        {"pairing now and then, as under load",
         {{Down(F3, 100), Press}, {Up(F3, 600, true), RepeatRelease}, {Down(F3, 600, true), Repeat},
          {Up(F3, 633), Release}, {Down(F3, 633), Resumed}, {Down(F3, 666), Repeat}, {Up(F3, 700), Release}}},
        {"a new press one millisecond after the release is a press",
         {{Down(F3, 100), Press}, {Up(F3, 200), Release}, {Down(F3, 201), Press}}},
        {"a repeat whose press went to another window does not count as down",
         {{Down(F3, 100, true), Repeat}, {Down(F3, 133), Press}, {Down(F3, 166), Repeat}}},
        {"a release with no press seen is a release",
         {{Up(Left, 100), Release}, {Down(Left, 150), Press}}},
        {"keys apart: one held, another pressed and released meanwhile",
         {{Down(Left, 100), Press}, {Down(F3, 150), Press}, {Up(F3, 200), Release}, {Down(Left, 600), Repeat},
          {Up(Left, 700), Release}}},
        {"time unknown (0): never taken for a repeat's",
         {{Down(F3, 0), Press}, {Up(F3, 0), Release}, {Down(F3, 0), Press}}},
        {"a key outside the table is taken at the toolkit's word",
         {{Down(300, 100), Press}, {Down(300, 130), Press}, {Down(300, 160, true), Repeat},
          {Up(300, 160, true), RepeatRelease}, {Up(300, 200), Release}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new rule for each case, so that no held key or release time is carried over from the
        // one before.
        KeyRepeatRule rule;
        for (std::size_t i = 0; i < c.Steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rule.Classify(c.Steps[i].Event), c.Steps[i].Expected);
        }
    }
}

// Forget drops two things. Without the first call the press at 5000 would be a Repeat, since the
// key was still down. Without the second, the press at 5100 would be Resumed, since it has the
// time of the release just before it.
TEST(KeyRepeatRule, AfterTheKeyboardWasLostAHeldKeyPressesAgainAndAReleaseTimeIsForgotten) {
    KeyRepeatRule rule;
    EXPECT_EQ(rule.Classify(Down(F3, 100)), KeyStroke::Press);
    rule.Forget(); // released in another window
    EXPECT_EQ(rule.Classify(Down(F3, 5000)), KeyStroke::Press);
    EXPECT_EQ(rule.Classify(Up(F3, 5100)), KeyStroke::Release);
    rule.Forget();
    EXPECT_EQ(rule.Classify(Down(F3, 5100)), KeyStroke::Press);
}

// RepeatRelease counts as not down although the finger has not moved; in the paired cases above,
// the Repeat that follows at the same time sets the key down again.
TEST(KeyRepeatRule, OnlyTheStrokesOfAHeldKeyKeepItDown) {
    EXPECT_TRUE(KeepsKeyDown(KeyStroke::Press));
    EXPECT_TRUE(KeepsKeyDown(KeyStroke::Repeat));
    EXPECT_TRUE(KeepsKeyDown(KeyStroke::Resumed));
    EXPECT_FALSE(KeepsKeyDown(KeyStroke::Release));
    EXPECT_FALSE(KeepsKeyDown(KeyStroke::RepeatRelease));
}

} // namespace
