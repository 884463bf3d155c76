/*
 * Turns key and mouse events into bit changes in Machine's input bytes. Keys go through
 * KeyRowIndex to a row of KeyTable, whose masks do the work; the mouse handles two switch bits
 * directly and remembers in MouseSwitchMask which one the release must restore.
 */
#include "ui/key_map.h"

uint8_t MouseSwitchMask = 0;

namespace {

inline constexpr int NoRow = -1;

// Virtual-key code (0-255) -> index into KeyTable, or NoRow.
constexpr std::array<int8_t, 256> KeyRowIndex = [] {
    std::array<int8_t, 256> index{};
    index.fill(NoRow);
    for (std::size_t row = 0; row < KeyTable.size(); ++row)
        index[static_cast<std::size_t>(KeyTable[row].Code)] = static_cast<int8_t>(row);
    return index;
}();

const KeyRow* FindRow(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= static_cast<int>(KeyRowIndex.size())) return nullptr;
    const int row = KeyRowIndex[static_cast<std::size_t>(virtualKey)];
    return row == NoRow ? nullptr : &KeyTable[static_cast<std::size_t>(row)];
}

} // namespace

bool AutoRepeatApplies(int virtualKey) {
    const KeyRow* row = FindRow(virtualKey);
    return !row || !IsToggle(*row);
}

bool ApplyKeyDown(int virtualKey) {
    if (virtualKey == VirtualKey::Escape) return true;
    if (const KeyRow* row = FindRow(virtualKey)) {
        uint8_t& byte = Machine.*(row->Target);
        // From 0xFF, Left gives 0xBF; F3 gives 0xF7, and 0xFF again on its next press.
        byte = static_cast<uint8_t>((byte & row->DownAnd) ^ row->DownXor);
    }
    return false;
}

bool ApplyKeyUp(int virtualKey) {
    if (const KeyRow* row = FindRow(virtualKey)) {
        uint8_t& byte = Machine.*(row->Target);
        byte = static_cast<uint8_t>((byte & row->UpAnd) | row->UpOr);
    }
    return false;
}

void ApplyMouseDown(int x, int y, int clientWidth, int clientHeight) {
    MouseSwitchMask = 0;
    if (y >= clientHeight / 10) return;
    // With a width of 332 the first switch covers x below 72 and the second 72 to 135.
    if (x < (clientWidth - 12) / 5 + 8) {
        Machine.SwchbInput &= 0xFE;
        MouseSwitchMask = 1;
    } else if (x < (2 * (clientWidth - 12)) / 5 + 8) {
        Machine.SwchbInput &= 0xFD;
        MouseSwitchMask = 2;
    }
}

void ApplyMouseUp() { Machine.SwchbInput |= MouseSwitchMask; }
