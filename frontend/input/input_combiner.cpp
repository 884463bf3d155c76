/*
 * Keeps the keyboard's bytes and the pads' masks apart and merges them anew on each call of
 * Current. A pad's release therefore uncovers whatever the keyboard still holds. In the bytes a
 * held input is a 0 bit, in the pad masks a 1 bit.
 */
#include "frontend/input/input_combiner.h"

namespace {

// Bits a key or a pad can hold; the others are switches or constant.
constexpr InputMasks HoldableBits{0xFF, 0x03, 0x80, 0x80};

} // namespace

uint8_t InputCombiner::Combined(std::size_t byte) const {
    uint8_t held = 0;
    for (const InputMasks& pad : PadMasks) held |= pad[byte];
    // With the keyboard's byte at 0xFF and a pad holding 0x40, the result is 0xBF.
    return static_cast<uint8_t>(KeyboardCopy[byte] & ~held);
}

void InputCombiner::ChangeKeyboardByte(InputByte byte, uint8_t andMask, uint8_t xorMask, uint8_t orMask) {
    KeyboardCopy[byte] = static_cast<uint8_t>(((KeyboardCopy[byte] & andMask) ^ xorMask) | orMask);
}

void InputCombiner::ReleaseKeyboardHolds() {
    for (std::size_t byte = 0; byte < InputByteCount; ++byte) KeyboardCopy[byte] |= HoldableBits[byte];
}

void InputCombiner::SetPadHeld(int pad, const InputMasks& held) {
    if (pad < 0 || pad >= PadSourceCount) return;
    PadMasks[static_cast<std::size_t>(pad)] = held;
}

InputMasks InputCombiner::PadHeld(int pad) const {
    if (pad < 0 || pad >= PadSourceCount) return {};
    return PadMasks[static_cast<std::size_t>(pad)];
}

ConsoleInputs InputCombiner::Current() const {
    return {Combined(SwchaByte), Combined(SwchbByte), Combined(Inpt4Byte), Combined(Inpt5Byte)};
}
