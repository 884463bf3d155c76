#include "frontend/input/key_map.h"

#include "frontend/input/player_keys.h"

uint8_t MouseSwitchMask = 0;

namespace {

inline constexpr int NoRow = -1;
using RowIndex = std::array<int8_t, 256>;

KeyAssignment Keys = DefaultKeys;
bool Swapped = false;

// Virtual-key code (0-255) -> the input it drives (a row of ConsoleInputTable), or NoRow.
RowIndex BuildRowIndex(const KeyAssignment& keys, bool swapped) {
    RowIndex index{};
    index.fill(NoRow);
    for (std::size_t row = 0; row < keys.size(); ++row) {
        const auto input = static_cast<ConsoleInput>(row);
        index[static_cast<std::size_t>(keys[row])] = static_cast<int8_t>(swapped ? OtherPlayersInput(input) : input);
    }
    return index;
}

RowIndex KeyRowIndex = BuildRowIndex(DefaultKeys, false);

// Toggle-switch keys seen pressed and not yet released. A window system may deliver the presses
// of a held key without releases, or mark its auto-repeats unreliably: a toggle flips on the
// first press only, and again after its release.
std::array<bool, 256> ToggleKeyDown{};

const ConsoleInputRow* FindRow(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= static_cast<int>(KeyRowIndex.size())) return nullptr;
    const int row = KeyRowIndex[static_cast<std::size_t>(virtualKey)];
    return row == NoRow ? nullptr : &ConsoleInputTable[static_cast<std::size_t>(row)];
}

void ChangeMapping(const KeyAssignment& keys, bool swapped) {
    if (keys == Keys && swapped == Swapped) return;
    Keys = keys;
    Swapped = swapped;
    KeyRowIndex = BuildRowIndex(Keys, Swapped);
    ReleaseKeyboardHolds();
    ToggleKeyDown.fill(false);
}

} // namespace

bool AutoRepeatApplies(int virtualKey) {
    const ConsoleInputRow* row = FindRow(virtualKey);
    return !row || !IsToggle(*row);
}

bool IsAssignableKey(int virtualKey) {
    return virtualKey > VirtualKey::Unmapped && virtualKey < 256 && !IsPlayersOwnKey(virtualKey);
}

bool IsValidAssignment(const KeyAssignment& keys) {
    std::array<bool, 256> used{};
    for (int key : keys) {
        if (!IsAssignableKey(key) || used[static_cast<std::size_t>(key)]) return false;
        used[static_cast<std::size_t>(key)] = true;
    }
    return true;
}

KeyAssignment WithKey(const KeyAssignment& keys, ConsoleInput input, int key) {
    KeyAssignment changed = keys;
    for (int& other : changed)
        if (other == key) other = keys[input];
    changed[input] = key;
    return changed;
}

bool UseKeys(const KeyAssignment& keys) {
    if (!IsValidAssignment(keys)) return false;
    ChangeMapping(keys, Swapped);
    return true;
}

const KeyAssignment& KeysInUse() { return Keys; }

void UsePlayersSwapped(bool swapped) { ChangeMapping(Keys, swapped); }

bool PlayersSwapped() { return Swapped; }

ConsoleInput InputOfPlayer(int player, ConsoleInput player0Input) {
    return player == 1 ? OtherPlayersInput(player0Input) : player0Input;
}

int PlayerOfPad(int pad) { return (pad == 1) != Swapped ? 1 : 0; }

void AddHeldBits(InputMasks& held, ConsoleInput input) {
    const ConsoleInputRow& row = ConsoleInputTable[input];
    held[row.Target] |= row.UpOr; // a key's release sets exactly the bit it held
}

bool ApplyKeyDown(int virtualKey) {
    if (virtualKey == VirtualKey::Escape) return true;
    const ConsoleInputRow* row = FindRow(virtualKey);
    if (!row) return false;
    if (IsToggle(*row)) {
        bool& down = ToggleKeyDown[static_cast<std::size_t>(virtualKey)]; // FindRow checked the range
        if (down) return false;
        down = true;
    }
    ChangeKeyboardByte(row->Target, row->DownAnd, row->DownXor, 0x00);
    return false;
}

bool ApplyKeyUp(int virtualKey) {
    if (virtualKey >= 0 && virtualKey < static_cast<int>(ToggleKeyDown.size()))
        ToggleKeyDown[static_cast<std::size_t>(virtualKey)] = false;
    if (const ConsoleInputRow* row = FindRow(virtualKey)) ChangeKeyboardByte(row->Target, row->UpAnd, 0x00, row->UpOr);
    return false;
}

void ApplyMouseDown(int x, int y, int clientWidth, int clientHeight) {
    MouseSwitchMask = 0;
    if (y >= clientHeight / 10) return;
    if (x < (clientWidth - 12) / 5 + 8) {
        ChangeKeyboardByte(SwchbByte, 0xFE, 0x00, 0x00);
        MouseSwitchMask = 1;
    } else if (x < (2 * (clientWidth - 12)) / 5 + 8) {
        ChangeKeyboardByte(SwchbByte, 0xFD, 0x00, 0x00);
        MouseSwitchMask = 2;
    }
}

void ApplyMouseUp() { ChangeKeyboardByte(SwchbByte, 0xFF, 0x00, MouseSwitchMask); }
