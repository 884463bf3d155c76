// The console's four input bytes made from their sources: the keyboard (with the mouse's Reset
// and Select zones) and two gamepads. A joystick direction, fire button or console button is held
// while any source holds it. The keyboard keeps its own copy of each byte and changes it exactly
// as the key table says; each pad holds a mask of bits. The byte a frame gets is the keyboard's
// copy with every bit a pad holds cleared, so without pads it is the keyboard's byte, bit for bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tenbrook/console.h"

enum InputByte : uint8_t { SwchaByte, SwchbByte, Inpt4Byte, Inpt5Byte, InputByteCount };

// One mask per input byte, in the layout of SWCHA, SWCHB, INPT4 and INPT5.
using InputMasks = std::array<uint8_t, InputByteCount>;

inline constexpr int PadSourceCount = 2;

constexpr InputMasks MasksOf(const ConsoleInputs& inputs) {
    return {inputs.Swcha, inputs.Swchb, inputs.Inpt4, inputs.Inpt5};
}

// One player's or one tool's combined input; it starts as the reset console's bytes with no pad
// holding anything.
class InputCombiner {
public:
    // The keyboard's copy of the byte becomes ((copy & andMask) ^ xorMask) | orMask.
    void ChangeKeyboardByte(InputByte byte, uint8_t andMask, uint8_t xorMask, uint8_t orMask);
    // Lets go of every key and mouse zone the keyboard's copy holds; its toggled switches stay.
    void ReleaseKeyboardHolds();
    // The bits pad 0 or 1 holds now (1 = held); an empty mask releases everything the pad held.
    void SetPadHeld(int pad, const InputMasks& held);
    InputMasks PadHeld(int pad) const;

    // The bytes the next frame gets.
    ConsoleInputs Current() const;
    // A run start resets the console: the keyboard's copy becomes the reset console's bytes (its
    // holds and toggled switches gone); the pads keep what they hold.
    void Reset() { KeyboardCopy = MasksOf(ConsoleInputs{}); }

private:
    uint8_t Combined(std::size_t byte) const;

    InputMasks KeyboardCopy = MasksOf(ConsoleInputs{});
    std::array<InputMasks, PadSourceCount> PadMasks{};
};
