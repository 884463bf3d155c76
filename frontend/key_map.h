// The display window's keyboard and mouse mapping onto the console's input bytes.
// Toolkit-free: the windows translate their events into these calls.
#pragma once

#include <array>
#include <cstdint>

#include "frontend/input_combiner.h"

namespace VirtualKey {
inline constexpr int Ctrl = 17, Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40;
inline constexpr int A = 65, D = 68, S = 83, W = 87;
inline constexpr int F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116;
// The player's own keys in the game's window, never a console input.
inline constexpr int Pause = 19, F6 = 117, F9 = 120, F11 = 122, F12 = 123;
// A code no row of the key table uses.
inline constexpr int Unmapped = 0;
} // namespace VirtualKey

// One row of the key table: key down makes the byte (byte & DownAnd) ^ DownXor,
// key up makes it (byte & UpAnd) | UpOr.
struct KeyRow {
    int Code;
    InputByte Target;
    uint8_t DownAnd, DownXor;
    uint8_t UpAnd, UpOr;
};

inline constexpr std::array<KeyRow, 15> KeyTable{{
    {VirtualKey::Left, SwchaByte, 0xBF, 0x00, 0xFF, 0x40},
    {VirtualKey::Up, SwchaByte, 0xEF, 0x00, 0xFF, 0x10},
    {VirtualKey::Right, SwchaByte, 0x7F, 0x00, 0xFF, 0x80},
    {VirtualKey::Down, SwchaByte, 0xDF, 0x00, 0xFF, 0x20},
    {VirtualKey::W, SwchaByte, 0xFE, 0x00, 0xFF, 0x01},
    {VirtualKey::S, SwchaByte, 0xFD, 0x00, 0xFF, 0x02},
    {VirtualKey::A, SwchaByte, 0xFB, 0x00, 0xFF, 0x04},
    {VirtualKey::D, SwchaByte, 0xF7, 0x00, 0xFF, 0x08},
    {VirtualKey::Space, Inpt4Byte, 0x00, 0x00, 0x00, 0x80},
    {VirtualKey::Ctrl, Inpt5Byte, 0x00, 0x00, 0x00, 0x80},
    {VirtualKey::F1, SwchbByte, 0xFE, 0x00, 0xFF, 0x01},
    {VirtualKey::F2, SwchbByte, 0xFD, 0x00, 0xFF, 0x02},
    {VirtualKey::F3, SwchbByte, 0xFF, 0x08, 0xFF, 0x00},
    {VirtualKey::F4, SwchbByte, 0xFF, 0x40, 0xFF, 0x00},
    {VirtualKey::F5, SwchbByte, 0xFF, 0x80, 0xFF, 0x00},
}};

// A toggle switch's row: its key down flips bits instead of pressing them.
constexpr bool IsToggle(const KeyRow& row) { return row.DownXor != 0; }

// Whether an auto-repeated press of the key acts: held keys repeat their press, toggle
// switches flip once per physical press.
bool AutoRepeatApplies(int virtualKey);

// The console's inputs, one per row of the key table and in its order.
enum ConsoleInput : uint8_t {
    Player0Left, Player0Up, Player0Right, Player0Down,
    Player1Up, Player1Down, Player1Left, Player1Right,
    Player0Fire, Player1Fire,
    ResetButton, SelectButton, ColourSwitch, Player0Difficulty, Player1Difficulty,
    ConsoleInputCount
};
static_assert(ConsoleInputCount == KeyTable.size());

// The other player's joystick direction or fire button; a console switch is its own partner.
constexpr ConsoleInput OtherPlayersInput(ConsoleInput input) {
    constexpr std::array<ConsoleInput, ConsoleInputCount> partner{
        Player1Left, Player1Up, Player1Right, Player1Down,
        Player0Up, Player0Down, Player0Left, Player0Right,
        Player1Fire, Player0Fire,
        ResetButton, SelectButton, ColourSwitch, Player0Difficulty, Player1Difficulty};
    return partner[input];
}

// The key of every console input; the key table's codes are the defaults.
using KeyAssignment = std::array<int, ConsoleInputCount>;
inline constexpr KeyAssignment DefaultKeys = [] {
    KeyAssignment keys{};
    for (std::size_t row = 0; row < KeyTable.size(); ++row) keys[row] = KeyTable[row].Code;
    return keys;
}();

// A key can be given to an input if it has a code and is neither Escape, the stop key, nor one
// of the player's own keys (Pause, F6, F9, F11, F12).
bool IsAssignableKey(int virtualKey);
// Every key assignable and no key used twice.
bool IsValidAssignment(const KeyAssignment& keys);
// keys with key given to input; an input that had that key takes input's old key instead.
KeyAssignment WithKey(const KeyAssignment& keys, ConsoleInput input, int key);

// The keys in use, and whether the players are swapped (player 0's keys and the first pad then
// drive player 1's joystick and fire button, and the other way round). A change lets go of
// every key held, so no key stays held under a row it no longer reaches. Returns false (and
// changes nothing) for an invalid assignment.
bool UseKeys(const KeyAssignment& keys);
const KeyAssignment& KeysInUse();
void UsePlayersSwapped(bool swapped);
bool PlayersSwapped();

// Player 1's direction or fire button for player 1, player0Input itself for player 0.
ConsoleInput InputOfPlayer(int player, ConsoleInput player0Input);
// Player whose joystick pad 0 (the first connected) or pad 1 drives, after the swap.
int PlayerOfPad(int pad);
// Adds the bits that input holds down to held (toggle switches hold nothing).
void AddHeldBits(InputMasks& held, ConsoleInput input);

// Return true for Escape, which ends the run and closes the display window.
bool ApplyKeyDown(int virtualKey);
bool ApplyKeyUp(int virtualKey);

extern uint8_t MouseSwitchMask;
void ApplyMouseDown(int x, int y, int clientWidth, int clientHeight);
void ApplyMouseUp();
