#include "frontend/input/input_combiner.h"

namespace {

constexpr ConsoleInputs ResetBytes{};
constexpr InputMasks BytesOf(const ConsoleInputs& inputs) { return {inputs.Swcha, inputs.Swchb, inputs.Inpt4, inputs.Inpt5}; }

// Bits a key or a pad can hold; the others are switches or constant.
constexpr InputMasks HoldableBits{0xFF, 0x03, 0x80, 0x80};

InputMasks KeyboardCopy = BytesOf(ResetBytes);
std::array<InputMasks, PadSourceCount> PadMasks{};

uint8_t Combined(std::size_t byte) {
    uint8_t held = 0;
    for (const InputMasks& pad : PadMasks) held |= pad[byte];
    return static_cast<uint8_t>(KeyboardCopy[byte] & ~held);
}

} // namespace

void ChangeKeyboardByte(InputByte byte, uint8_t andMask, uint8_t xorMask, uint8_t orMask) {
    KeyboardCopy[byte] = static_cast<uint8_t>(((KeyboardCopy[byte] & andMask) ^ xorMask) | orMask);
}

void ReleaseKeyboardHolds() {
    for (std::size_t byte = 0; byte < InputByteCount; ++byte) KeyboardCopy[byte] |= HoldableBits[byte];
}

void SetPadHeld(int pad, const InputMasks& held) {
    if (pad < 0 || pad >= PadSourceCount) return;
    PadMasks[static_cast<std::size_t>(pad)] = held;
}

InputMasks PadHeld(int pad) {
    if (pad < 0 || pad >= PadSourceCount) return {};
    return PadMasks[static_cast<std::size_t>(pad)];
}

ConsoleInputs CurrentInputs() { return {Combined(SwchaByte), Combined(SwchbByte), Combined(Inpt4Byte), Combined(Inpt5Byte)}; }

void ResetInputs() { KeyboardCopy = BytesOf(ResetBytes); }
