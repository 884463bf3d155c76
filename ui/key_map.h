// The display window's keyboard and mouse mapping onto the console's input bytes.
// Toolkit-free: the windows translate their events into these calls.
#pragma once

#include <array>
#include <cstdint>

#include "core/machine.h"

namespace VirtualKey {
inline constexpr int Ctrl = 17, Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40;
inline constexpr int A = 65, D = 68, S = 83, W = 87;
inline constexpr int F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116;
// A code no row of the key table uses.
inline constexpr int Unmapped = 0;
} // namespace VirtualKey

// One row of the key table: key down makes the byte (byte & DownAnd) ^ DownXor,
// key up makes it (byte & UpAnd) | UpOr.
struct KeyRow {
    int Code;
    uint8_t MachineState::*Target;
    uint8_t DownAnd, DownXor;
    uint8_t UpAnd, UpOr;
};

inline constexpr std::array<KeyRow, 15> KeyTable{{
    {VirtualKey::Left, &MachineState::SwchaInput, 0xBF, 0x00, 0xFF, 0x40},
    {VirtualKey::Up, &MachineState::SwchaInput, 0xEF, 0x00, 0xFF, 0x10},
    {VirtualKey::Right, &MachineState::SwchaInput, 0x7F, 0x00, 0xFF, 0x80},
    {VirtualKey::Down, &MachineState::SwchaInput, 0xDF, 0x00, 0xFF, 0x20},
    {VirtualKey::W, &MachineState::SwchaInput, 0xFE, 0x00, 0xFF, 0x01},
    {VirtualKey::S, &MachineState::SwchaInput, 0xFD, 0x00, 0xFF, 0x02},
    {VirtualKey::A, &MachineState::SwchaInput, 0xFB, 0x00, 0xFF, 0x04},
    {VirtualKey::D, &MachineState::SwchaInput, 0xF7, 0x00, 0xFF, 0x08},
    {VirtualKey::Space, &MachineState::Inpt4Input, 0x00, 0x00, 0x00, 0x80},
    {VirtualKey::Ctrl, &MachineState::Inpt5Input, 0x00, 0x00, 0x00, 0x80},
    {VirtualKey::F1, &MachineState::SwchbInput, 0xFE, 0x00, 0xFF, 0x01},
    {VirtualKey::F2, &MachineState::SwchbInput, 0xFD, 0x00, 0xFF, 0x02},
    {VirtualKey::F3, &MachineState::SwchbInput, 0xFF, 0x08, 0xFF, 0x00},
    {VirtualKey::F4, &MachineState::SwchbInput, 0xFF, 0x40, 0xFF, 0x00},
    {VirtualKey::F5, &MachineState::SwchbInput, 0xFF, 0x80, 0xFF, 0x00},
}};

// A toggle switch's row: its key down flips bits instead of pressing them.
constexpr bool IsToggle(const KeyRow& row) { return row.DownXor != 0; }

// Whether an auto-repeated press of the key acts: held keys repeat their press, toggle
// switches flip once per physical press.
bool AutoRepeatApplies(int virtualKey);

// Return true for Escape, which ends the run and closes the display window.
bool ApplyKeyDown(int virtualKey);
bool ApplyKeyUp(int virtualKey);

extern uint8_t MouseSwitchMask;
void ApplyMouseDown(int x, int y, int clientWidth, int clientHeight);
void ApplyMouseUp();
