// The playfield as its groups show it. The one source of the groups' colours is the decoder
// (playfield.cpp): each write of a register they depend on (PF0-PF2, COLUPF, COLUBK, CTRLPF, and
// COLUP0/COLUP1 in score mode) decodes the 16-pixel blocks it changes into two rows over the line,
// the colour each pixel shows where no object covers it and the mask bit where the playfield
// shows. A stretch of the line then takes its playfield as a copy: into the mask and the
// playfield layer a group at a time where objects may lie (DrawPlayfieldGroup), or straight onto
// the line where none does (the fills: one, two or four groups among the objects, the rest of a
// stretch in one copy). Inline: these run for every group of every line.
#pragma once

#include "internal/boundary.h"

#include <cstdint>
#include <cstring>

#include "core/machine.h"
#include "tia/video/compose.h"
#include "tia/video/renderer.h"

// Blocks of 16 pixels, one per entry of the playfield's display order from RightBase on: block k
// shows entry RightBase + k (entries 0-4 equal 5-9, so the left half reads either).
inline constexpr int32_t PlayfieldBlockPixels = 16;
inline constexpr int32_t PlayfieldBlocks = VisiblePixels / PlayfieldBlockPixels;
inline constexpr int32_t HalfBlocks = PlayfieldBlocks / 2;

// The decoded rows: per pixel, the colour it shows where no object covers it (the playfield's
// colour, the players' in score mode, or the background). Derived from TiaState alone, never
// kept in a state: a restore and every frame's start decode them whole.
extern uint8_t PlayfieldColours[VisiblePixels];
// And MaskPlayfield where the playfield shows, else 0.
extern uint8_t PlayfieldMask[VisiblePixels];

// Decodes the blocks of the left half from block `left` and those of the right half from block
// `right`, `count` of each.
void DecodePlayfieldBlocks(int32_t left, int32_t right, int32_t count);
inline void DecodePlayfield() { DecodePlayfieldBlocks(0, HalfBlocks, HalfBlocks); }

// The blocks a write of PF0, PF1 or PF2 changes: its groups on the left half, and on the right
// half the same groups repeated (RightBase 0) or reflected (RightBase 5).
struct PlayfieldRegisterBlocks {
    int32_t LeftFirst, Count, RightFirst[2];
};
inline constexpr PlayfieldRegisterBlocks PlayfieldBlocksOf[3] = {
    {0, 1, {5, 9}},
    {1, 2, {6, 7}},
    {3, 2, {8, 5}},
};
inline void DecodePlayfieldRegister(int pfRegister) {
    const PlayfieldRegisterBlocks& blocks = PlayfieldBlocksOf[pfRegister];
    DecodePlayfieldBlocks(blocks.LeftFirst, blocks.RightFirst[Machine.Tia.Playfield.RightBase != 0], blocks.Count);
}

// Pixels x to x + 3 into the mask and the playfield layer. Branch-free but for the rare group that
// already holds ball pixels.
inline void DrawPlayfieldGroup(int32_t x) {
    uint32_t mask, shown;
    std::memcpy(&mask, ObjectMask + x, 4);
    std::memcpy(&shown, PlayfieldMask + x, 4);
    mask |= shown;
    std::memcpy(ObjectMask + x, &mask, 4);
    uint32_t layer;
    std::memcpy(&layer, PlayfieldLayer + x, 4);
    if (layer == 0) { // no ball pixel drawn here yet: the usual case
        std::memcpy(PlayfieldLayer + x, PlayfieldColours + x, 4);
        return;
    }
    const uint8_t c = PlayfieldColours[x];
    for (int32_t i = 0; i < 4; ++i)
        if (PlayfieldLayer[x + i] == 0) PlayfieldLayer[x + i] = c;
}

// The pixels of the Word at x that no object covers, straight from the decoded row to the line.
template <class Word>
inline void FillPlayfield(int32_t x) {
    Word colours;
    std::memcpy(&colours, PlayfieldColours + x, sizeof colours);
    ComposeUncovered(x, colours);
}

// The groups from x on with no object in them: four, two or one.
struct SixteenPixels {
    uint64_t Words[2];
};
inline void FillSixteen(int32_t x) { FillPlayfield<SixteenPixels>(x); }
inline void FillEight(int32_t x) { FillPlayfield<uint64_t>(x); }
inline void FillFour(int32_t x) { FillPlayfield<uint32_t>(x); }

// The groups from x to end, both group boundaries, with no object in them: a copy of the row.
inline void FillUncoveredGroups(int32_t x, int32_t end) { ComposeUncoveredRun(x, end, PlayfieldColours); }
