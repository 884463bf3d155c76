/*
 * Merges keyboard and pads straight into the input bytes of the global Machine. Each change first
 * adopts a byte that was written from outside, then alters its source, then publishes the merged
 * result. The state is shared by the whole module.
 */
#include "frontend/input_combiner.h"

namespace {

// Bits a key or a pad can hold; the others are switches or constant.
constexpr InputMasks HoldableBits{0xFF, 0x03, 0x80, 0x80};

InputMasks KeyboardCopy{};
std::array<InputMasks, PadSourceCount> PadMasks{};
InputMasks Written{}; // what this module last stored in the machine

uint8_t& MachineByte(std::size_t byte) { return Machine.*InputByteFields[byte]; }

void AdoptOutsideWrite(std::size_t byte) {
    // Compares with Written, not KeyboardCopy: a pad holding 0x40 turns a copy of 0xFF into 0xBF,
    // which must not be taken for the keyboard's own value.
    if (MachineByte(byte) != Written[byte]) KeyboardCopy[byte] = MachineByte(byte);
}

void Publish(std::size_t byte) {
    uint8_t held = 0;
    for (const InputMasks& pad : PadMasks) held |= pad[byte];
    Written[byte] = static_cast<uint8_t>(KeyboardCopy[byte] & ~held);
    MachineByte(byte) = Written[byte];
}

} // namespace

void ChangeKeyboardByte(InputByte byte, uint8_t andMask, uint8_t xorMask, uint8_t orMask) {
    AdoptOutsideWrite(byte);
    KeyboardCopy[byte] = static_cast<uint8_t>(((KeyboardCopy[byte] & andMask) ^ xorMask) | orMask);
    Publish(byte);
}

void ReleaseKeyboardHolds() {
    for (std::size_t byte = 0; byte < InputByteCount; ++byte) {
        AdoptOutsideWrite(byte);
        KeyboardCopy[byte] |= HoldableBits[byte];
        Publish(byte);
    }
}

void SetPadHeld(int pad, const InputMasks& held) {
    if (pad < 0 || pad >= PadSourceCount) return;
    PadMasks[static_cast<std::size_t>(pad)] = held;
    for (std::size_t byte = 0; byte < InputByteCount; ++byte) {
        // Must precede Publish, which would overwrite the outside value.
        AdoptOutsideWrite(byte);
        Publish(byte);
    }
}

InputMasks PadHeld(int pad) {
    if (pad < 0 || pad >= PadSourceCount) return {};
    return PadMasks[static_cast<std::size_t>(pad)];
}
