// The playfield as its groups show it: the one source of the groups' colours, drawn into the
// mask and the playfield layer a group at a time where objects may lie (DrawPlayfieldGroup), or
// put straight onto the line a word of one, two or four groups at a time where none does (the
// fills). Inline: these run for every group of every line.
#pragma once

#include "internal/boundary.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/machine.h"
#include "tia/video/compose.h"
#include "tia/video/renderer.h"

// Byte i of ShownPixels[n][k] is 0xFF where pixel 8k + i of a 16-pixel block lies in a group that
// shows the playfield, bit i / 4 + 2k of the block's Playfield.Nibbles entry n. Byte i of a word
// in memory is pixel i.
static_assert(std::endian::native == std::endian::little);
inline constexpr auto ShownPixels = [] {
    std::array<std::array<uint64_t, 2>, 16> t{};
    for (unsigned n = 0; n < 16; ++n)
        for (unsigned group = 0; group < 4; ++group)
            if (n & (1u << group)) t[n][group / 2] |= 0xFFFFFFFFull << (32 * (group % 2));
    return t;
}();

// Which groups show the playfield (from Playfield.Nibbles) and the colours of a word of pixels
// from them. Taken once a start's instruction has run, for the stretch up to the next start: only
// an instruction changes it. Each colour is spread over the eight bytes of a word, a byte a pixel.
struct LinePlayfield {
    static constexpr uint64_t EachPixel = EachByte64;
    const uint8_t* Nibbles; // from RightBase: entries 0-4 equal 5-9, so the left half reads either
    bool Score;
    uint64_t Background, Playfield, Player0, Player1;

    explicit LinePlayfield(const TiaState& tia)
        : Nibbles(tia.Playfield.Nibbles + tia.Playfield.RightBase), Score(tia.Playfield.ScoreMode),
          Background(tia.Playfield.Background * EachPixel), Playfield(tia.Playfield.Colour * EachPixel),
          Player0(tia.Player[0].Colour * EachPixel), Player1(tia.Player[1].Colour * EachPixel) {}

    // Bit 0: the group at x shows the playfield. Bit 1: so does the group after it, when both lie
    // in one Nibbles entry (x a multiple of 8). Bit 0 of an entry is its leftmost group.
    uint32_t Bits(int32_t x) const { return static_cast<uint32_t>(Nibbles[x >> 4] >> ((x >> 2) & 3)); }

    // Lane words (byte i 0xFF where pixel i shows the playfield) of the groups from x: one group,
    // two (x a multiple of 8), or the four of a whole entry in two words (x a multiple of 16).
    uint32_t GroupLanes(int32_t x) const { return (Bits(x) & 1) ? ~0u : 0u; }
    uint64_t PairLanes(int32_t x) const { return ShownPixels[Bits(x) & 3][0]; }
    std::array<uint64_t, 2> EntryLanes(int32_t x) const { return ShownPixels[Nibbles[x >> 4]]; }

    // The colour rule, for the lane words `shown` of pixels from x within one half of the line
    // (one word, or the two of an entry): the pixels they cover take the playfield's colour (the
    // players' colours in score mode, player 0's on the left half), the others the background.
    template <class Lanes>
    Lanes Colours(int32_t x, Lanes shown) const {
        const uint64_t colour = Score ? (x < VisiblePixels / 2 ? Player0 : Player1) : Playfield;
        const uint64_t change = colour ^ Background;
        if constexpr (std::is_integral_v<Lanes>) {
            return static_cast<Lanes>(Background ^ (change & shown));
        } else {
            for (uint64_t& word : shown) word = Background ^ (change & word);
            return shown;
        }
    }
};

// Pixels x to x + 3 into the mask and the playfield layer. Branch-free but for the rare group that
// already holds ball pixels: the playfield bits are unpredictable from group to group.
inline void DrawPlayfieldGroup(const LinePlayfield& playfield, int32_t x) {
    const uint32_t shown = playfield.GroupLanes(x);
    const uint32_t colours = playfield.Colours(x, shown);
    uint32_t mask;
    std::memcpy(&mask, ObjectMask + x, 4);
    mask |= shown & (MaskPlayfield * EachByte);
    std::memcpy(ObjectMask + x, &mask, 4);
    uint32_t layer;
    std::memcpy(&layer, PlayfieldLayer + x, 4);
    if (layer == 0) { // no ball pixel drawn here yet: the usual case
        std::memcpy(PlayfieldLayer + x, &colours, 4);
        return;
    }
    const uint8_t c = static_cast<uint8_t>(colours);
    for (int32_t i = 0; i < 4; ++i)
        if (PlayfieldLayer[x + i] == 0) PlayfieldLayer[x + i] = c;
}

// The pixels at x that no object covers, of the groups that `shown` gives (a lane word of one or
// two groups, or the two of a whole entry), straight to the line.
template <class Lanes>
inline void FillPlayfield(const LinePlayfield& playfield, int32_t x, Lanes shown) {
    ComposeUncovered(x, playfield.Colours(x, shown));
}

// The groups from x to end, both group boundaries, with no object in them: a whole entry of four
// groups (x a multiple of 16), two groups (x a multiple of 8) or one at a time.
inline void FillSixteen(const LinePlayfield& playfield, int32_t x) { FillPlayfield(playfield, x, playfield.EntryLanes(x)); }
inline void FillEight(const LinePlayfield& playfield, int32_t x) { FillPlayfield(playfield, x, playfield.PairLanes(x)); }
inline void FillFour(const LinePlayfield& playfield, int32_t x) { FillPlayfield(playfield, x, playfield.GroupLanes(x)); }

inline void FillUncoveredGroups(const LinePlayfield& playfield, int32_t x, int32_t end) {
    while (x < end) {
        if ((x & 15) == 0 && x + 16 <= end) {
            FillSixteen(playfield, x);
            x += 16;
        } else if ((x & 7) == 0 && x + 8 <= end) {
            FillEight(playfield, x);
            x += 8;
        } else {
            FillFour(playfield, x);
            x += 4;
        }
    }
}
