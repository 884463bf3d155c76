// How pixels are composed, in one place: every pixel of LineBuffer is written here. A pixel whose
// objects are the mask m shows the layer Layers[priority[m]] (priority: CTRLPF's table,
// TiaState::ActivePriority) at its position and latches CollisionTable[m]: ComposeEachPixel. A
// run of pixels that share one mask is composed once, its colours copied from that layer:
// ComposeRun. A mask without player or missile bits shows the playfield layer under either
// priority and latches only what the ball over the playfield latches (compose.cpp checks that for
// every mask), so pixels whose masks hold no player or missile bit are one run under the OR of
// their masks, and those no object covers show their playfield colours straight away:
// ComposeUncovered. The renderer's line walk finishes a group or a part of one through
// FinishPixels, FinishGroup and FinishPlayfieldOnly, and the playfield's fill (playfield.h)
// through ComposeUncovered. Inline: these run for every group of every line.
#pragma once

#include "internal/boundary.h"

#include <cstdint>
#include <cstring>

#include "core/machine.h"
#include "tia/video/renderer.h"

// Layer selectors of the priority tables.
inline constexpr uint8_t SelectPlayfield = 1, SelectPlayer1 = 2, SelectPlayer0 = 3;
inline constexpr uint8_t* Layers[4] = {PlayfieldLayer, PlayfieldLayer, PlayerLayer[1], PlayerLayer[0]};
inline constexpr uint8_t PlayersAndMissiles = MaskPlayer0 | MaskMissile0 | MaskPlayer1 | MaskMissile1;

// The four pixels of a group handled as one 32-bit word each in the mask and the layer.
inline constexpr uint32_t EachByte = 0x01010101u;
inline constexpr uint64_t EachByte64 = 0x0101010101010101u;

// The rule for pixels x to end - 1, one by one.
inline void ComposeEachPixel(int32_t x, int32_t end) {
    const uint8_t* const priority = Machine.Tia.ActivePriority;
    uint16_t collisions = 0;
    for (; x < end; ++x) {
        const uint8_t m = ObjectMask[x];
        collisions |= CollisionTable[m];
        LineBuffer[x] = Layers[priority[m]][x];
    }
    Machine.Tia.CollisionWord |= collisions;
}

// The rule for the Word of pixels at x (a byte a pixel), whose masks are all m, or hold no player
// or missile bit and OR to m.
template <class Word>
inline void ComposeRun(int32_t x, uint8_t m) {
    Machine.Tia.CollisionWord |= CollisionTable[m];
    std::memcpy(LineBuffer + x, Layers[Machine.Tia.ActivePriority[m]] + x, sizeof(Word));
}

// The rule for a Word of pixels that no object covers and that are drawn and finished at once:
// they latch nothing and show their playfield-layer colours, which go to the line without
// passing through the layer.
template <class Word>
inline void ComposeUncovered(int32_t x, Word colours) {
    std::memcpy(LineBuffer + x, &colours, sizeof(Word));
}

// The same for pixels x to end - 1, their colours from a row over the line.
inline void ComposeUncoveredRun(int32_t x, int32_t end, const uint8_t* colours) {
    std::memcpy(LineBuffer + x, colours + x, static_cast<std::size_t>(end - x));
}

// The four pixels of the group at x, or the part of one from x on, that hold the playfield at
// most: one run. Written as four pixels from x: those past the part are written again when they
// are finished, and a line abandoned before that is never shown (LineMargin).
inline void FinishPlayfieldOnly(int32_t x) { ComposeRun<uint32_t>(x, 0); }

// Pixels x to end - 1, which lie in one group; nothing can be drawn into them any more. A group
// holding nothing but the playfield is one run, the usual case; any other goes pixel by pixel
// (an OR of masks would take in the pixels of the group outside the part).
inline void FinishPixels(int32_t x, int32_t end) {
    uint32_t masks;
    std::memcpy(&masks, ObjectMask + (x & ~3), 4);
    if (masks & ~(MaskPlayfield * EachByte))
        ComposeEachPixel(x, end);
    else
        FinishPlayfieldOnly(x);
}

// FinishPixels for the whole group at x. A group with the ball but without players or missiles
// is one run too: the playfield bit covers whole groups, so the OR of the four masks latches
// exactly what the pixels do; so is a group whose four masks are equal (their OR is each).
inline void FinishGroup(int32_t x) {
    uint32_t masks;
    std::memcpy(&masks, ObjectMask + x, 4);
    const uint32_t any = masks | masks >> 16;
    const uint8_t objects = static_cast<uint8_t>(any | any >> 8);
    if (!(objects & PlayersAndMissiles) || masks == objects * EachByte)
        ComposeRun<uint32_t>(x, objects);
    else
        ComposeEachPixel(x, x + 4);
}
