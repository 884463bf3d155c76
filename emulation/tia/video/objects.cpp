// How an object is drawn, in one place: DrawSpan, which every object's pixels go through into
// ObjectMask and the object's layer. DrawBall, DrawPlayer and DrawMissile only say which spans,
// one routine each for both players and both missiles, from the records in TiaState; each moves
// CoveredTo past what it covers.
#include <algorithm>
#include <array>
#include <cstring>

#include "bus/register_addresses.h"
#include "core/machine.h"
#include "tia/video/compose.h"
#include "tia/video/registers.h"
#include "tia/video/renderer.h"

namespace {

// Which of the eight pixels from an object's word it covers: byte i of a lane word is 0xFF where
// pixel i is covered (byte i of a word in memory is pixel i). SpanLanes[w] covers the first w;
// PieceLanes[w][p] spreads the 8 / w bits of a piece of a player's graphics over w pixels each,
// the piece's highest bit leftmost.
constexpr auto SpanLanes = [] {
    std::array<uint64_t, 9> t{};
    for (unsigned w = 1; w <= 8; ++w) t[w] = t[w - 1] | 0xFFull << (8 * (w - 1));
    return t;
}();

constexpr auto PieceLanes = [] {
    std::array<std::array<uint64_t, 256>, 5> t{};
    for (unsigned w : {1u, 2u, 4u}) {
        const unsigned bits = 8 / w;
        for (unsigned piece = 0; piece < (1u << bits); ++piece)
            for (unsigned i = 0; i < 8; ++i)
                if (piece & (1u << (bits - 1 - i / w))) t[w][piece] |= 0xFFull << (8 * i);
    }
    return t;
}();

// The pixels of the eight from x that `lanes` covers take `colour` in the object's layer and its
// bit in the mask. Eight at once: every layer and the mask have room past the line for a word
// from any pixel an object can start at.
inline void DrawSpan(int32_t x, uint64_t lanes, uint8_t* layer, uint8_t colour, uint8_t bit) {
    uint64_t colours, masks;
    std::memcpy(&colours, layer + x, 8);
    std::memcpy(&masks, ObjectMask + x, 8);
    colours = (colours & ~lanes) | (colour * EachByte64 & lanes);
    masks |= bit * EachByte64 & lanes;
    std::memcpy(layer + x, &colours, 8);
    std::memcpy(ObjectMask + x, &masks, 8);
}

// Counts a copy drawn; the next one, if the player's NUSIZ has more, starts a spacing further on.
inline void NextCopy(CopyTrack& copy, const PlayerObject& player) {
    ++copy.Drawn;
    if (player.Copies > copy.Drawn) copy.Start += player.CopySpacing;
}

} // namespace

void DrawBall(int32_t x) {
    const TiaState& tia = Machine.Tia;
    DrawSpan(x, SpanLanes[tia.Ball.Width], PlayfieldLayer, tia.Playfield.Colour, MaskBall);
    CoveredTo = std::max(CoveredTo, x + tia.Ball.Width);
}

// The graphics shown (GRPn, or the old GRPn under VDELPn), bit 7 leftmost unless REFPn reflects
// them, each bit over the pixel width of NUSIZn: a word of eight pixels for each piece of them.
void DrawPlayer(int n, int32_t x) {
    const PlayerObject& player = Machine.Tia.Player[n];
    const auto register_ = [n](uint16_t address) { return AddressSpace[address + static_cast<uint16_t>(n)]; };
    uint8_t graphics = (register_(VDELP0) & 1) ? player.OldGraphics : register_(GRP0);
    if (register_(REFP0) & 0x08) graphics = BitReverseTable[graphics];
    const unsigned width = player.PixelWidth;
    const unsigned bits = 8 / width;
    for (unsigned k = 0; k < width; ++k) {
        const unsigned piece = (unsigned{graphics} >> (8 - bits * (k + 1))) & ((1u << bits) - 1);
        if (piece != 0)
            DrawSpan(x + static_cast<int32_t>(8 * k), PieceLanes[width][piece], PlayerLayer[n], player.Colour, MaskPlayer[n]);
    }
    CoveredTo = std::max(CoveredTo, x + static_cast<int32_t>(8 * width));
    NextCopy(Copies.Player[n], player);
}

void DrawMissile(int n, int32_t x) {
    const TiaState& tia = Machine.Tia;
    const int32_t width = tia.Missile[n].Width;
    DrawSpan(x, SpanLanes[static_cast<std::size_t>(width)], PlayerLayer[n], tia.Player[n].Colour, MaskMissile[n]);
    CoveredTo = std::max(CoveredTo, x + width);
    NextCopy(Copies.Missile[n], tia.Player[n]);
}
