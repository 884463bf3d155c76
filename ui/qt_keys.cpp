/*
 * Converts Qt key codes to virtual-key codes: letters, digits and F1 to F12 by their offset within
 * a consecutive range, the others by a search through a table.
 */
#include "ui/qt_keys.h"

#include <Qt>

#include "frontend/input/virtual_keys.h"

namespace {

struct QtToVirtual {
    int QtKey;
    int VirtualKey;
};

// Qt reports a shifted key by the character it makes, so both characters of a key need a row:
// Key_Semicolon and Key_Colon both give 186, and Shift+1 arrives as Key_Exclam and gives '1'.
// Likewise Shift+Tab arrives as Key_Backtab and must give Tab's 9.
constexpr QtToVirtual OtherKeys[] = {
    {Qt::Key_Left, VirtualKey::Left}, {Qt::Key_Up, VirtualKey::Up}, {Qt::Key_Right, VirtualKey::Right},
    {Qt::Key_Down, VirtualKey::Down}, {Qt::Key_Space, VirtualKey::Space}, {Qt::Key_Control, VirtualKey::Ctrl},
    {Qt::Key_Escape, VirtualKey::Escape}, {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9}, {Qt::Key_Backtab, 9},
    {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Shift, 16}, {Qt::Key_Alt, 18}, {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
    {Qt::Key_Home, 36}, {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},
    {Qt::Key_ParenRight, '0'}, {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'}, {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'}, {Qt::Key_ParenLeft, '9'},
    {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186}, {Qt::Key_Equal, 187}, {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188}, {Qt::Key_Less, 188}, {Qt::Key_Minus, 189}, {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190}, {Qt::Key_Greater, 190}, {Qt::Key_Slash, 191}, {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220}, {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221},
    {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222},
};

} // namespace

int VirtualKeyFromQt(int qtKey) {
    // Key_C lies 2 after Key_A and gives 67.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
    // F6 gives VirtualKey::F1 + 5. Keys from F13 on have no row in the table either and end as
    // Unmapped.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VirtualKey::F1 + (qtKey - Qt::Key_F1);
    for (const QtToVirtual& key : OtherKeys)
        if (key.QtKey == qtKey) return key.VirtualKey;
    return VirtualKey::Unmapped;
}
