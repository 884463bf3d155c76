// The display window's keyboard and mouse mapping onto the console's input bytes.
// Toolkit-free: the windows translate their events into these calls.
#pragma once

#include <array>
#include <cstdint>

#include "frontend/input/console_inputs.h"
#include "frontend/input/input_combiner.h"
#include "frontend/input/virtual_keys.h"

// The key of every console input, indexed by ConsoleInput.
using KeyAssignment = std::array<int, ConsoleInputCount>;
inline constexpr KeyAssignment DefaultKeys = [] {
    KeyAssignment keys{};
    for (const ConsoleInputRow& row : ConsoleInputTable) keys[row.Input] = row.DefaultKey;
    return keys;
}();

// A key can be given to an input if it has a code and is none of the player's own keys (Escape,
// the stop key, among them); a key that is the player's only with Alt held can be given.
bool IsAssignableKey(int virtualKey);
// Every key assignable and no key used twice.
bool IsValidAssignment(const KeyAssignment& keys);
// keys with key given to input; an input that had that key takes input's old key instead.
KeyAssignment WithKey(const KeyAssignment& keys, ConsoleInput input, int key);

// Player 1's direction or fire button for player 1, player0Input itself for player 0.
ConsoleInput InputOfPlayer(int player, ConsoleInput player0Input);
// Adds the bits that input holds down to held (toggle switches hold nothing).
void AddHeldBits(InputMasks& held, ConsoleInput input);

// The keys in use and the player swap, driving the keyboard's copy of one InputCombiner.
class KeyMap {
public:
    explicit KeyMap(InputCombiner& combined);
    KeyMap(const KeyMap&) = delete;
    KeyMap& operator=(const KeyMap&) = delete;

    // Whether an auto-repeated press of the key acts: held keys repeat their press, toggle
    // switches flip once per physical press.
    bool AutoRepeatApplies(int virtualKey) const;

    // The keys in use, and whether the players are swapped (player 0's keys and the first pad
    // then drive player 1's joystick and fire button, and the other way round). A change lets go
    // of every key held, so no key stays held under a row it no longer reaches. Returns false
    // (and changes nothing) for an invalid assignment.
    bool UseKeys(const KeyAssignment& keys);
    const KeyAssignment& KeysInUse() const { return Keys; }
    void UsePlayersSwapped(bool swapped);
    bool PlayersSwapped() const { return Swapped; }
    // Player whose joystick pad 0 (the first connected) or pad 1 drives, after the swap.
    int PlayerOfPad(int pad) const;

    // Return true for Escape, which ends the run and closes the display window. A toggle
    // switch's key flips its switch once per press: pressed again before its release is seen, it
    // does nothing. A change of keys or of the player swap forgets which toggle keys are down.
    bool ApplyKeyDown(int virtualKey);
    bool ApplyKeyUp(int virtualKey);

    void ApplyMouseDown(int x, int y, int clientWidth, int clientHeight);
    void ApplyMouseUp();
    // The console button the mouse holds: 1 Reset, 2 Select, 0 none.
    uint8_t MouseSwitchMask() const { return MouseSwitch; }

private:
    using RowIndex = std::array<int8_t, 256>;
    const ConsoleInputRow* FindRow(int virtualKey) const;
    void ChangeMapping(const KeyAssignment& keys, bool swapped);

    InputCombiner& Combined;
    KeyAssignment Keys = DefaultKeys;
    bool Swapped = false;
    // Virtual-key code (0-255) -> the input it drives (a row of ConsoleInputTable), or none.
    RowIndex KeyRowIndex{};
    // Toggle-switch keys seen pressed and not yet released. A window system may deliver the
    // presses of a held key without releases, or mark its auto-repeats unreliably: a toggle flips
    // on the first press only, and again after its release.
    std::array<bool, 256> ToggleKeyDown{};
    uint8_t MouseSwitch = 0;
};

// Everything one player's keyboard, mouse and pads drive: the combined bytes and the keys that
// change them. The player owns one, the headless runner one, every test its own.
struct PlayerInput {
    InputCombiner Combined;
    KeyMap Keys{Combined};
};
