/*
 * Turns key codes into rows of ConsoleInputTable through a 256-entry index, and applies the row's
 * masks to the keyboard's copy in the InputCombiner. Both a new assignment and a player swap go
 * through ChangeMapping, which rebuilds that index. Mouse presses skip the table and change the
 * SWCHB byte directly.
 */
#include "frontend/input/key_map.h"

#include "frontend/input/player_keys.h"

namespace {

inline constexpr int8_t NoRow = -1;

} // namespace

bool IsAssignableKey(int virtualKey) {
    return virtualKey > VirtualKey::Unmapped && virtualKey < 256 && !IsPlayersOwnKey(virtualKey);
}

bool IsValidAssignment(const KeyAssignment& keys) {
    std::array<bool, 256> used{};
    for (int key : keys) {
        // IsAssignableKey must come first: it limits key to 1-255, which makes it a valid index
        // into used.
        if (!IsAssignableKey(key) || used[static_cast<std::size_t>(key)]) return false;
        used[static_cast<std::size_t>(key)] = true;
    }
    return true;
}

KeyAssignment WithKey(const KeyAssignment& keys, ConsoleInput input, int key) {
    KeyAssignment changed = keys;
    // Reads the old key from keys, not from changed. With inputs on 37 and 38, giving 38 to the
    // first leaves the second on 37, so a valid assignment stays free of duplicates.
    for (int& other : changed)
        if (other == key) other = keys[input];
    changed[input] = key;
    return changed;
}

ConsoleInput InputOfPlayer(int player, ConsoleInput player0Input) {
    return player == 1 ? OtherPlayersInput(player0Input) : player0Input;
}

void AddHeldBits(InputMasks& held, ConsoleInput input) {
    const ConsoleInputRow& row = ConsoleInputTable[input];
    held[row.Target] |= row.UpOr; // a key's release sets exactly the bit it held
}

KeyMap::KeyMap(InputCombiner& combined) : Combined(combined) {
    KeyRowIndex.fill(NoRow);
    for (std::size_t row = 0; row < Keys.size(); ++row)
        KeyRowIndex[static_cast<std::size_t>(Keys[row])] = static_cast<int8_t>(row);
}

const ConsoleInputRow* KeyMap::FindRow(int virtualKey) const {
    if (virtualKey < 0 || virtualKey >= static_cast<int>(KeyRowIndex.size())) return nullptr;
    const int row = KeyRowIndex[static_cast<std::size_t>(virtualKey)];
    return row == NoRow ? nullptr : &ConsoleInputTable[static_cast<std::size_t>(row)];
}

void KeyMap::ChangeMapping(const KeyAssignment& keys, bool swapped) {
    if (keys == Keys && swapped == Swapped) return;
    Keys = keys;
    Swapped = swapped;
    KeyRowIndex.fill(NoRow);
    for (std::size_t row = 0; row < Keys.size(); ++row) {
        // The swap goes into the index alone; Keys stays as assigned, so KeysInUse reports the
        // same keys either way.
        const auto input = static_cast<ConsoleInput>(row);
        KeyRowIndex[static_cast<std::size_t>(Keys[row])] =
            static_cast<int8_t>(Swapped ? OtherPlayersInput(input) : input);
    }
    // A key still down would send its release to its new row, and the bit it cleared through the
    // old row would stay cleared.
    Combined.ReleaseKeyboardHolds();
    ToggleKeyDown.fill(false);
}

bool KeyMap::AutoRepeatApplies(int virtualKey) const {
    const ConsoleInputRow* row = FindRow(virtualKey);
    return !row || !IsToggle(*row);
}

bool KeyMap::UseKeys(const KeyAssignment& keys) {
    if (!IsValidAssignment(keys)) return false;
    ChangeMapping(keys, Swapped);
    return true;
}

void KeyMap::UsePlayersSwapped(bool swapped) { ChangeMapping(Keys, swapped); }

// Swapped inverts the test: pad 0 gives player 0, or 1 when swapped, and pad 1 the reverse.
int KeyMap::PlayerOfPad(int pad) const { return (pad == 1) != Swapped ? 1 : 0; }

bool KeyMap::ApplyKeyDown(int virtualKey) {
    if (virtualKey == VirtualKey::Escape) return true;
    const ConsoleInputRow* row = FindRow(virtualKey);
    if (!row) return false;
    if (IsToggle(*row)) {
        bool& down = ToggleKeyDown[static_cast<std::size_t>(virtualKey)]; // FindRow checked the range
        if (down) return false;
        down = true;
    }
    Combined.ChangeKeyboardByte(row->Target, row->DownAnd, row->DownXor, 0x00);
    return false;
}

bool KeyMap::ApplyKeyUp(int virtualKey) {
    // Done before the row lookup, so the mark is cleared even for a key that drives nothing now.
    if (virtualKey >= 0 && virtualKey < static_cast<int>(ToggleKeyDown.size()))
        ToggleKeyDown[static_cast<std::size_t>(virtualKey)] = false;
    if (const ConsoleInputRow* row = FindRow(virtualKey))
        Combined.ChangeKeyboardByte(row->Target, row->UpAnd, 0x00, row->UpOr);
    return false;
}

void KeyMap::ApplyMouseDown(int x, int y, int clientWidth, int clientHeight) {
    MouseSwitch = 0;
    // The zones lie in the top tenth of the window. At 652 by 480, y must be below 48; x below 136
    // is Reset and 136 to 263 is Select.
    if (y >= clientHeight / 10) return;
    if (x < (clientWidth - 12) / 5 + 8) {
        Combined.ChangeKeyboardByte(SwchbByte, 0xFE, 0x00, 0x00);
        MouseSwitch = 1;
    } else if (x < (2 * (clientWidth - 12)) / 5 + 8) {
        Combined.ChangeKeyboardByte(SwchbByte, 0xFD, 0x00, 0x00);
        MouseSwitch = 2;
    }
}

// MouseSwitch is the very bit the press cleared, so OR-ing it in sets that bit again; 0 leaves the
// byte as it is.
void KeyMap::ApplyMouseUp() { Combined.ChangeKeyboardByte(SwchbByte, 0xFF, 0x00, MouseSwitch); }
