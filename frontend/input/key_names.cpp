/*
 * Looks names up without building strings: each result points to static text, so callers need not
 * free it. Input names come from ConsoleInputTable; key names come from the character table, the
 * function keys or the list of named keys, tried in that order. Whatever matches none of them gets
 * the shared NoName.
 */
#include "frontend/input/key_names.h"

#include <array>

namespace {

struct NamedKey {
    int Code;
    const char* Name;
};

constexpr NamedKey NamedKeys[] = {
    {8, "Backspace"}, {9, "Tab"}, {13, "Return"}, {16, "Shift"}, {17, "Ctrl"}, {18, "Alt"},
    {19, "Pause"}, {20, "Caps Lock"}, {27, "Escape"}, {32, "Space"}, {33, "Page Up"},
    {34, "Page Down"}, {35, "End"}, {36, "Home"}, {37, "Left arrow"}, {38, "Up arrow"},
    {39, "Right arrow"}, {40, "Down arrow"}, {45, "Insert"}, {46, "Delete"}, {186, ";"},
    {187, "="}, {188, ","}, {189, "-"}, {190, "."}, {191, "/"}, {192, "`"}, {219, "["},
    {220, "\\"}, {221, "]"}, {222, "'"},
};

constexpr std::array<const char*, 12> FunctionKeys{"F1", "F2", "F3", "F4", "F5", "F6",
                                                   "F7", "F8", "F9", "F10", "F11", "F12"};

// "0"-"9" and "A"-"Z": each a character and its terminator.
constexpr std::array<char, 2 * 91> SingleCharacters = [] {
    // The zero fill supplies the terminators. 'A' (65) goes to index 130 with a zero at 131, and
    // 'Z' (90) ends at 181, the last element.
    std::array<char, 2 * 91> text{};
    for (int code = '0'; code <= 'Z'; ++code) text[static_cast<std::size_t>(2 * code)] = static_cast<char>(code);
    return text;
}();

constexpr char NoName[] = "?";

} // namespace

const char* ConsoleInputName(ConsoleInput input) {
    return input < ConsoleInputCount ? ConsoleInputTable[input].Shown : NoName;
}

const char* ConsoleInputSettingsName(ConsoleInput input) {
    return input < ConsoleInputCount ? ConsoleInputTable[input].Setting : NoName;
}

const char* KeyName(int virtualKey) {
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return &SingleCharacters[static_cast<std::size_t>(2 * virtualKey)];
    if (virtualKey >= VirtualKey::F1 && virtualKey < VirtualKey::F1 + static_cast<int>(FunctionKeys.size()))
        return FunctionKeys[static_cast<std::size_t>(virtualKey - VirtualKey::F1)];
    for (const NamedKey& key : NamedKeys)
        if (key.Code == virtualKey) return key.Name;
    return NoName;
}

// Compares addresses, not text, so KeyName must return NoName itself for an unnamed code, not
// another "?" string.
bool HasKeyName(int virtualKey) { return KeyName(virtualKey) != NoName; }
