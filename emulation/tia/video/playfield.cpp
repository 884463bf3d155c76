// The playfield's decoder: the colour rule of its groups, applied at the register writes.
#include "tia/video/playfield.h"

#include <array>
#include <bit>

uint8_t PlayfieldColours[VisiblePixels];
uint8_t PlayfieldMask[VisiblePixels];

namespace {

// Byte i of ShownPixels[n][k] is 0xFF where pixel 8k + i of a block lies in a group that shows
// the playfield, bit i / 4 + 2k of the block's Playfield.Nibbles entry n. Byte i of a word in
// memory is pixel i.
static_assert(std::endian::native == std::endian::little);
constexpr auto ShownPixels = [] {
    std::array<std::array<uint64_t, 2>, 16> t{};
    for (unsigned n = 0; n < 16; ++n)
        for (unsigned group = 0; group < 4; ++group)
            if (n & (1u << group)) t[n][group / 2] |= 0xFFFFFFFFull << (32 * (group % 2));
    return t;
}();

} // namespace

namespace {

// Blocks from `first` on whose shown groups take `colour`, the others `background` (each spread
// over the eight bytes of a word).
void DecodeRun(int32_t first, int32_t count, uint64_t colour, uint64_t background) {
    const PlayfieldObject& playfield = Machine.Tia.Playfield;
    const uint8_t* const nibbles = playfield.Nibbles + playfield.RightBase;
    const uint64_t change = colour ^ background;
    for (int32_t k = first; k < first + count; ++k) {
        const std::array<uint64_t, 2>& lanes = ShownPixels[nibbles[k]];
        const uint64_t colours[2] = {background ^ (change & lanes[0]), background ^ (change & lanes[1])};
        const uint64_t masks[2] = {lanes[0] & (MaskPlayfield * EachByte64), lanes[1] & (MaskPlayfield * EachByte64)};
        std::memcpy(PlayfieldColours + PlayfieldBlockPixels * k, colours, sizeof colours);
        std::memcpy(PlayfieldMask + PlayfieldBlockPixels * k, masks, sizeof masks);
    }
}

} // namespace

// The colour rule: the pixels of groups that show the playfield take its colour (the players'
// colours in score mode, player 0's on the left half), the others the background.
void DecodePlayfieldBlocks(int32_t left, int32_t right, int32_t count) {
    const TiaState& tia = Machine.Tia;
    const bool score = tia.Playfield.ScoreMode;
    const uint64_t background = tia.Playfield.Background * EachByte64;
    DecodeRun(left, count, (score ? tia.Player[0].Colour : tia.Playfield.Colour) * EachByte64, background);
    DecodeRun(right, count, (score ? tia.Player[1].Colour : tia.Playfield.Colour) * EachByte64, background);
}
