// The table of console inputs and the table of the player's own keys, which the key handling, the
// player swap, the keyboard window, the settings file, the headless runner and --help all read.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "frontend/input/console_inputs.h"
#include "frontend/input/key_map.h"
#include "frontend/input/key_names.h"
#include "frontend/input/player_keys.h"

namespace {

// One word: the settings file keeps it as a key name, the headless runner reads it after a colon.
bool IsWord(const char* name) {
    if (!name || !*name) return false;
    for (const char c : std::string_view(name))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

TEST(ConsoleInputTable, EveryInputHasItsOwnDefaultKeyAndItsOwnNames) {
    std::set<int> keys;
    std::set<std::string> shown, settings, headless;
    for (const ConsoleInputRow& row : ConsoleInputTable) {
        SCOPED_TRACE(row.Input);
        EXPECT_TRUE(IsAssignableKey(row.DefaultKey));
        EXPECT_TRUE(HasKeyName(row.DefaultKey)); // the keyboard window shows it, the settings keep it
        EXPECT_TRUE(keys.insert(row.DefaultKey).second);
        ASSERT_NE(row.Shown, nullptr);
        EXPECT_TRUE(shown.insert(row.Shown).second);
        ASSERT_TRUE(IsWord(row.Setting));
        EXPECT_TRUE(settings.insert(row.Setting).second);
        ASSERT_TRUE(IsWord(row.Headless));
        EXPECT_TRUE(headless.insert(row.Headless).second);
    }
    EXPECT_TRUE(IsValidAssignment(DefaultKeys));
}

// The player swap pairs inputs by their owner and control, so those must agree with the bits a
// row drives: SWCHA's high half is player 0's joystick (right, left, down, up from bit 7), its low
// half player 1's; INPT4 and INPT5 are their fire buttons.
TEST(ConsoleInputTable, EachRowDrivesTheBitsOfItsPlayerAndControl) {
    constexpr uint8_t Player0Bits[] = {0x40, 0x10, 0x80, 0x20}; // left, up, right, down
    for (const ConsoleInputRow& row : ConsoleInputTable) {
        SCOPED_TRACE(row.Input);
        if (IsToggle(row)) {
            // A toggle flips one bit on the press and leaves the byte alone on the release.
            EXPECT_EQ(row.Owner, InputOwner::Panel);
            EXPECT_EQ(row.DownAnd, 0xFF);
            EXPECT_EQ(row.DownXor & (row.DownXor - 1), 0);
            EXPECT_EQ(row.UpAnd, 0xFF);
            EXPECT_EQ(row.UpOr, 0x00);
            continue;
        }
        EXPECT_EQ(row.DownXor, 0x00);
        if (row.Control == InputControl::Fire) {
            // A fire button is its byte's only bit: the press clears the byte, the release sets bit 7.
            EXPECT_EQ(row.Target, row.Owner == InputOwner::Player0 ? Inpt4Byte : Inpt5Byte);
            EXPECT_EQ(row.DownAnd, 0x00);
            EXPECT_EQ(row.UpAnd, 0x00);
            EXPECT_EQ(row.UpOr, 0x80);
            continue;
        }
        // Otherwise a held input's press clears exactly the one bit its release sets.
        EXPECT_EQ(row.DownAnd, static_cast<uint8_t>(~row.UpOr));
        EXPECT_EQ(row.UpAnd, 0xFF);
        EXPECT_EQ(row.UpOr & (row.UpOr - 1), 0);
        if (row.Owner == InputOwner::Panel) {
            EXPECT_EQ(row.Target, SwchbByte);
        } else {
            ASSERT_LT(static_cast<std::size_t>(row.Control), std::size(Player0Bits));
            const uint8_t bit = Player0Bits[static_cast<std::size_t>(row.Control)];
            EXPECT_EQ(row.Target, SwchaByte);
            EXPECT_EQ(row.UpOr, row.Owner == InputOwner::Player0 ? bit : bit >> 4);
        }
    }
}

TEST(PlayerKeyTable, EachKeyActsOnceAndNoneIsAConsoleInputsKey) {
    std::set<int> unmodified;
    for (const PlayerKey& key : PlayerKeys) {
        for (const PlayerKeyStroke& stroke : key.Strokes) {
            if (stroke.Key == VirtualKey::Unmapped) continue;
            SCOPED_TRACE(KeyName(stroke.Key));
            EXPECT_TRUE(HasKeyName(stroke.Key)); // the keyboard window names a refused key
            EXPECT_EQ(PlayerActionOf(stroke.Key, true, stroke.WithShift), key.Action); // no other row claims it
            if (stroke.WithShift) { // the key without Shift is another row's, so never the console's
                EXPECT_NE(PlayerActionOf(stroke.Key, false), key.Action);
                EXPECT_NE(PlayerActionOf(stroke.Key, false), PlayerAction::None);
                EXPECT_FALSE(IsAssignableKey(stroke.Key));
            } else if (stroke.WithAlt) {
                EXPECT_EQ(PlayerActionOf(stroke.Key, false), PlayerAction::None);
                EXPECT_TRUE(IsAssignableKey(stroke.Key)); // free for the console without Alt
            } else {
                EXPECT_EQ(PlayerActionOf(stroke.Key, false), key.Action);
                EXPECT_FALSE(IsAssignableKey(stroke.Key));
                EXPECT_TRUE(unmodified.insert(stroke.Key).second);
            }
        }
    }
    EXPECT_TRUE(unmodified.contains(VirtualKey::Escape)); // the stop key is never given away
}

} // namespace
