// The console's inputs: the two joysticks' directions and fire buttons and the switches of the
// console's panel, one row each with everything the front ends need of it. The key handling, the
// player swap, the keyboard window, the settings file and the headless runner's --key names all
// read this table. Toolkit-free.
#pragma once

#include <array>
#include <cstdint>

#include "frontend/input/input_combiner.h"
#include "frontend/input/virtual_keys.h"

// The console's inputs, in the order of the table's rows.
enum ConsoleInput : uint8_t {
    Player0Left, Player0Up, Player0Right, Player0Down,
    Player1Up, Player1Left, Player1Down, Player1Right,
    Player0Fire, Player1Fire,
    ResetButton, SelectButton, ColourSwitch, Player0Difficulty, Player1Difficulty,
    ConsoleInputCount
};

// Whose input it is: a player's joystick, or the console's panel.
enum class InputOwner : uint8_t { Player0, Player1, Panel };
// What it is on its joystick (a panel input is a switch), in the keyboard window's order.
enum class InputControl : uint8_t { Left, Up, Right, Down, Fire, Switch };

struct ConsoleInputRow {
    ConsoleInput Input;
    InputOwner Owner;
    InputControl Control;
    int DefaultKey;
    // Key down makes the byte (byte & DownAnd) ^ DownXor, key up makes it (byte & UpAnd) | UpOr.
    InputByte Target;
    uint8_t DownAnd, DownXor;
    uint8_t UpAnd, UpOr;
    const char* Shown;    // in the keyboard window
    const char* Setting;  // its entry in the settings file, under Keyboard/
    const char* Headless; // its key's name for tenbrook-headless --key
};

// In the order of the default keys as the headless runner's usage lists them: the arrows, W A S
// D, Space, Ctrl, F1 to F5.
inline constexpr std::array<ConsoleInputRow, ConsoleInputCount> ConsoleInputTable = [] {
    using enum InputOwner;
    using enum InputControl;
    namespace Key = VirtualKey;
    return std::array<ConsoleInputRow, ConsoleInputCount>{{
        {Player0Left, Player0, Left, Key::Left, SwchaByte, 0xBF, 0x00, 0xFF, 0x40,
         "Left joystick (player 0) left", "Player0Left", "left"},
        {Player0Up, Player0, Up, Key::Up, SwchaByte, 0xEF, 0x00, 0xFF, 0x10,
         "Left joystick (player 0) up", "Player0Up", "up"},
        {Player0Right, Player0, Right, Key::Right, SwchaByte, 0x7F, 0x00, 0xFF, 0x80,
         "Left joystick (player 0) right", "Player0Right", "right"},
        {Player0Down, Player0, Down, Key::Down, SwchaByte, 0xDF, 0x00, 0xFF, 0x20,
         "Left joystick (player 0) down", "Player0Down", "down"},
        {Player1Up, Player1, Up, Key::W, SwchaByte, 0xFE, 0x00, 0xFF, 0x01,
         "Right joystick (player 1) up", "Player1Up", "w"},
        {Player1Left, Player1, Left, Key::A, SwchaByte, 0xFB, 0x00, 0xFF, 0x04,
         "Right joystick (player 1) left", "Player1Left", "a"},
        {Player1Down, Player1, Down, Key::S, SwchaByte, 0xFD, 0x00, 0xFF, 0x02,
         "Right joystick (player 1) down", "Player1Down", "s"},
        {Player1Right, Player1, Right, Key::D, SwchaByte, 0xF7, 0x00, 0xFF, 0x08,
         "Right joystick (player 1) right", "Player1Right", "d"},
        {Player0Fire, Player0, Fire, Key::Space, Inpt4Byte, 0x00, 0x00, 0x00, 0x80,
         "Left joystick (player 0) fire", "Player0Fire", "space"},
        {Player1Fire, Player1, Fire, Key::Ctrl, Inpt5Byte, 0x00, 0x00, 0x00, 0x80,
         "Right joystick (player 1) fire", "Player1Fire", "ctrl"},
        {ResetButton, Panel, Switch, Key::F1, SwchbByte, 0xFE, 0x00, 0xFF, 0x01,
         "Reset (held)", "Reset", "f1"},
        {SelectButton, Panel, Switch, Key::F2, SwchbByte, 0xFD, 0x00, 0xFF, 0x02,
         "Select (held)", "Select", "f2"},
        {ColourSwitch, Panel, Switch, Key::F3, SwchbByte, 0xFF, 0x08, 0xFF, 0x00,
         "Colour / black-and-white (toggles)", "Colour", "f3"},
        {Player0Difficulty, Panel, Switch, Key::F4, SwchbByte, 0xFF, 0x40, 0xFF, 0x00,
         "Player 0 difficulty (toggles)", "Player0Difficulty", "f4"},
        {Player1Difficulty, Panel, Switch, Key::F5, SwchbByte, 0xFF, 0x80, 0xFF, 0x00,
         "Player 1 difficulty (toggles)", "Player1Difficulty", "f5"},
    }};
}();

static_assert([] {
    for (std::size_t row = 0; row < ConsoleInputTable.size(); ++row)
        if (ConsoleInputTable[row].Input != row) return false;
    return true;
}(), "every input's row is at its own index");

// A toggle switch's row: its key down flips bits instead of pressing them.
constexpr bool IsToggle(const ConsoleInputRow& row) { return row.DownXor != 0; }

// Each input's partner in the player swap: the other player's same direction or fire button; a
// panel switch is its own partner.
inline constexpr std::array<ConsoleInput, ConsoleInputCount> SwapPartners = [] {
    std::array<ConsoleInput, ConsoleInputCount> partners{};
    for (const ConsoleInputRow& row : ConsoleInputTable) {
        partners[row.Input] = row.Input;
        if (row.Owner == InputOwner::Panel) continue;
        const InputOwner other = row.Owner == InputOwner::Player0 ? InputOwner::Player1 : InputOwner::Player0;
        for (const ConsoleInputRow& candidate : ConsoleInputTable)
            if (candidate.Owner == other && candidate.Control == row.Control) partners[row.Input] = candidate.Input;
    }
    return partners;
}();

static_assert([] {
    for (const ConsoleInputRow& row : ConsoleInputTable) {
        const ConsoleInput partner = SwapPartners[row.Input];
        if ((row.Owner == InputOwner::Panel) != (partner == row.Input) || SwapPartners[partner] != row.Input)
            return false;
    }
    return true;
}(), "the swap pairs each joystick input with the other player's same control, one to one");

constexpr ConsoleInput OtherPlayersInput(ConsoleInput input) { return SwapPartners[input]; }
