// How a line is made. RenderScanline walks the visible line from one start to the next (a pixel
// where the CPU runs or an object may start: RunCpuAt, DrawStartsAt, NextStart). Each object is
// drawn in one go at its start pixel into ObjectMask and its layer: the ball by DrawBall, the
// players and missiles by DrawPlayer<N> and DrawMissile<N>, the playfield a group at a time by
// DrawPlayfieldGroup, or for groups no object has reached by the word paths of
// DrawAndFinishGroups (both take the playfield's groups and colours from PlayfieldGroups). How a
// finished pixel's mask becomes its colour and collisions is decided in one place, the
// compositing rule below (ComposeEachPixel and the playfield runs). tests/renderer_reference.cpp
// is the same line drawn pixel by pixel; the RendererReference tests hold the two together.
#include "emulation/tia/video/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "emulation/bus/register_addresses.h"
#include "emulation/bus/riot.h"
#include "emulation/core/execution.h"
#include "emulation/tia/video/registers.h"

namespace {

constexpr uint8_t SelectPlayfield = 1, SelectPlayer1 = 2, SelectPlayer0 = 3;

constexpr uint8_t NormalSelector(unsigned m) {
    if (m & (MaskPlayer0 | MaskMissile0)) return SelectPlayer0;
    if (m & (MaskPlayer1 | MaskMissile1)) return SelectPlayer1;
    if (m & (MaskPlayfield | MaskBall)) return SelectPlayfield;
    return 0;
}

constexpr uint8_t PlayfieldFirstSelector(unsigned m) {
    if (m & (MaskPlayfield | MaskBall)) return SelectPlayfield;
    return NormalSelector(m);
}

// CollisionWord bit of each pair of objects.
struct CollisionPair {
    uint8_t A, B;
    uint16_t Bit;
};
constexpr CollisionPair CollisionPairs[15] = {
    {MaskMissile0, MaskPlayer0, 1u << 0},  {MaskMissile0, MaskPlayer1, 1u << 1},
    {MaskMissile1, MaskPlayer1, 1u << 2},  {MaskMissile1, MaskPlayer0, 1u << 3},
    {MaskPlayer0, MaskBall, 1u << 4},      {MaskPlayer0, MaskPlayfield, 1u << 5},
    {MaskPlayer1, MaskBall, 1u << 6},      {MaskPlayer1, MaskPlayfield, 1u << 7},
    {MaskMissile0, MaskBall, 1u << 8},     {MaskMissile0, MaskPlayfield, 1u << 9},
    {MaskMissile1, MaskBall, 1u << 10},    {MaskMissile1, MaskPlayfield, 1u << 11},
    {MaskBall, MaskPlayfield, 1u << 13},   {MaskMissile0, MaskMissile1, 1u << 14},
    {MaskPlayer0, MaskPlayer1, 1u << 15},
};

constexpr uint16_t Collisions(unsigned m) {
    uint16_t word = 0;
    for (const CollisionPair& p : CollisionPairs)
        if ((m & p.A) && (m & p.B)) word |= p.Bit;
    return word;
}

} // namespace

#define TABLE4(f, b) f(b), f(b + 1), f(b + 2), f(b + 3)
#define TABLE16(f, b) TABLE4(f, b), TABLE4(f, b + 4), TABLE4(f, b + 8), TABLE4(f, b + 12)
#define TABLE64(f) TABLE16(f, 0u), TABLE16(f, 16u), TABLE16(f, 32u), TABLE16(f, 48u)
constexpr uint8_t PriorityNormal[64] = {TABLE64(NormalSelector)};
constexpr uint8_t PriorityPlayfieldFirst[64] = {TABLE64(PlayfieldFirstSelector)};
constexpr uint16_t CollisionTable[64] = {TABLE64(Collisions)};
#undef TABLE64
#undef TABLE16
#undef TABLE4

static_assert(CollisionTable[0x03] == 0x2000 && CollisionTable[0x14] == 0x8000);
static_assert(CollisionTable[0x0C] == 0x0001 && CollisionTable[0x3F] == 0xEFFF);

uint8_t ObjectMask[VisiblePixels + ObjectMargin];
uint8_t PlayfieldLayer[VisiblePixels + PlayfieldMargin];
uint8_t Player0Layer[VisiblePixels + ObjectMargin];
uint8_t Player1Layer[VisiblePixels + ObjectMargin];
uint8_t LineBuffer[VisiblePixels + LineMargin];
ScanlineCopies Copies;
int32_t LineDrawnTo = NotDrawing;

namespace {

uint8_t* const Layers[4] = {PlayfieldLayer, PlayfieldLayer, Player1Layer, Player0Layer};

// Statuses that end the line at once (frame end, jam), and those that also stop the blank phase.
constexpr RunStatus LineEndBits = 0x07;
constexpr RunStatus BlankEndBits = 0x27;

// The first line cycle whose end lies past the horizontal blank, on a visible pixel.
constexpr uint32_t FirstVisibleCycle = HblankClocks / ClocksPerCycle + 1;
static_assert(PixelAtCycleEnd(static_cast<int32_t>(FirstVisibleCycle) - 1) < 0 &&
              PixelAtCycleEnd(static_cast<int32_t>(FirstVisibleCycle)) > 0);

int32_t NextOpcodeCycles() {
    return BaseCycleTable[AddressSpace[Machine.Cpu.PC & 0x1FFF]];
}

RunStatus RunInstruction() {
    const RunStatus status = ExecuteInstruction(AddressSpace);
    CountTimerCycles(Machine.Cpu.InstructionCycles);
    return status;
}

} // namespace

RunStatus RunHblankCpu() {
    RunStatus status;
    for (;;) {
        status = RunInstruction();
        if (status & BlankEndBits) break;
        // Unsigned: a negative end cycle leaves the blank and, as a negative pixel, runs nothing.
        const uint32_t e = static_cast<uint32_t>(NextOpcodeCycles() + Machine.CyclesInLine);
        if (e < FirstVisibleCycle) continue;
        Machine.NextCpuPixel = PixelAtCycleEnd(static_cast<int32_t>(e));
        status = StatusGoOn;
        break;
    }
    if (status & StatusWsync) {
        Machine.WsyncHalt = 0xFF;
        Machine.NextCpuPixel = -1;
    }
    return status;
}

namespace {

// The four pixels of a group handled as one 32-bit word each in the mask and the layer.
constexpr uint32_t EachByte = 0x01010101u;

// The playfield as its groups show it, the one source of every path that draws groups (a group
// at a time, DrawPlayfieldGroup, or a word of one or two groups, DrawAndFinishGroups): which
// groups show it (from PfNibbles) and the colour of a group that does (the players' colours in
// score mode) or does not. Word is a word of pixel colours, a byte a pixel. Taken once a start's
// instruction has run, for the stretch up to the next start: only an instruction changes it.
template <class Word>
struct PlayfieldGroups {
    static constexpr Word EachPixel = static_cast<Word>(0x0101010101010101u);
    const uint8_t* Nibbles; // from PfRightBase: entries 0-4 equal 5-9, so the left half reads either
    bool Score;
    Word Background, Playfield, Player0, Player1;

    explicit PlayfieldGroups(const TiaState& tia)
        : Nibbles(tia.PfNibbles + tia.PfRightBase), Score(tia.ScoreMode),
          Background(static_cast<Word>(tia.ColorBk * EachPixel)),
          Playfield(static_cast<Word>(tia.ColorPf * EachPixel)),
          Player0(static_cast<Word>(tia.ColorP0 * EachPixel)),
          Player1(static_cast<Word>(tia.ColorP1 * EachPixel)) {}

    // Bit 0: the group at x shows the playfield. Bit 1: so does the group after it, when both lie
    // in one PfNibbles entry (x a multiple of 8). Bit 0 of an entry is its leftmost group.
    uint32_t Bits(int32_t x) const { return static_cast<uint32_t>(Nibbles[x >> 4] >> ((x >> 2) & 3)); }
    // The colour of a group at x that shows the playfield.
    Word Colour(int32_t x) const { return Score ? (x < VisiblePixels / 2 ? Player0 : Player1) : Playfield; }
};

// The playfield of a stretch of the line between two starts: no instruction runs inside one.
using LinePlayfield = PlayfieldGroups<uint64_t>;

// Pixels x to x + 3. Branch-free but for the rare group that already holds ball pixels: the
// playfield bits are unpredictable from group to group.
inline void DrawPlayfieldGroup(const LinePlayfield& playfield, int32_t x) {
    const bool set = playfield.Bits(x) & 1;
    const uint32_t colours = static_cast<uint32_t>(set ? playfield.Colour(x) : playfield.Background);
    const uint8_t c = static_cast<uint8_t>(colours);
    uint32_t mask;
    std::memcpy(&mask, ObjectMask + x, 4);
    mask |= (set ? MaskPlayfield : 0u) * EachByte;
    std::memcpy(ObjectMask + x, &mask, 4);
    uint32_t layer;
    std::memcpy(&layer, PlayfieldLayer + x, 4);
    if (layer == 0) { // no ball pixel drawn here yet: the usual case
        std::memcpy(PlayfieldLayer + x, &colours, 4);
        return;
    }
    for (int32_t i = 0; i < 4; ++i)
        if (PlayfieldLayer[x + i] == 0) PlayfieldLayer[x + i] = c;
}

} // namespace

void DrawBall(int32_t x) {
    const uint8_t c = Machine.Tia.ColorPf;
    for (int32_t end = x + Machine.Tia.BallWidth; x < end; ++x) {
        PlayfieldLayer[x] = c;
        ObjectMask[x] |= MaskBall;
    }
}

template <int N>
void DrawPlayer(int32_t x) {
    const TiaState& tia = Machine.Tia;
    uint8_t g = (AddressSpace[VDELP0 + N] & 1) ? (N == 0 ? tia.OldGrp0 : tia.OldGrp1)
                                                : AddressSpace[GRP0 + N];
    if (AddressSpace[REFP0 + N] & 0x08) g = BitReverseTable[g];
    const uint8_t c = N == 0 ? tia.ColorP0 : tia.ColorP1;
    const int32_t w = N == 0 ? tia.P0PixelWidth : tia.P1PixelWidth;
    uint8_t* const layer = N == 0 ? Player0Layer : Player1Layer;
    constexpr uint8_t bit = N == 0 ? MaskPlayer0 : MaskPlayer1;
    int32_t p = x;
    for (unsigned b = 0x80; b != 0; b >>= 1) {
        if (g & b) {
            for (int32_t i = 0; i < w; ++i, ++p) {
                layer[p] = c;
                ObjectMask[p] |= bit;
            }
        } else {
            p += w;
        }
    }
    uint8_t& drawn = N == 0 ? Copies.CopiesDrawnP0 : Copies.CopiesDrawnP1;
    ++drawn;
    if ((N == 0 ? tia.P0Copies : tia.P1Copies) > drawn)
        (N == 0 ? Copies.CopyStartP0 : Copies.CopyStartP1) += N == 0 ? tia.P0CopySpacing : tia.P1CopySpacing;
}

template <int N>
void DrawMissile(int32_t x) {
    const TiaState& tia = Machine.Tia;
    const uint8_t c = N == 0 ? tia.ColorP0 : tia.ColorP1;
    uint8_t* const layer = N == 0 ? Player0Layer : Player1Layer;
    constexpr uint8_t bit = N == 0 ? MaskMissile0 : MaskMissile1;
    for (int32_t end = x + (N == 0 ? tia.M0Width : tia.M1Width); x < end; ++x) {
        layer[x] = c;
        ObjectMask[x] |= bit;
    }
    uint8_t& drawn = N == 0 ? Copies.CopiesDrawnM0 : Copies.CopiesDrawnM1;
    ++drawn;
    if ((N == 0 ? tia.P0Copies : tia.P1Copies) > drawn)
        (N == 0 ? Copies.CopyStartM0 : Copies.CopyStartM1) += N == 0 ? tia.P0CopySpacing : tia.P1CopySpacing;
}

template void DrawPlayer<0>(int32_t);
template void DrawPlayer<1>(int32_t);
template void DrawMissile<0>(int32_t);
template void DrawMissile<1>(int32_t);

namespace {

// The first pixel after x at which `pixel` lies, if it does and lies before `next`.
inline void Consider(int32_t x, int32_t pixel, int32_t& next) {
    if (pixel > x && pixel < next) next = pixel;
}

// Whether a copy starting now would be drawn, from the image bytes alone.
template <int N>
inline bool PlayerEnabled() { return AddressSpace[GRP0 + N] | AddressSpace[VDELP0 + N]; }
template <int N>
inline bool MissileEnabled() { return AddressSpace[ENAM0 + N] & ~AddressSpace[RESMP0 + N] & 0x02; }

// The first pixel after x at which a player or missile copy that is enabled now starts; 160 if
// none does. Between two instructions it changes only where a copy is drawn.
inline int32_t NextCopyStart(int32_t x) {
    int32_t next = VisiblePixels;
    if (PlayerEnabled<0>()) Consider(x, Copies.CopyStartP0, next);
    if (MissileEnabled<0>()) Consider(x, Copies.CopyStartM0, next);
    if (PlayerEnabled<1>()) Consider(x, Copies.CopyStartP1, next);
    if (MissileEnabled<1>()) Consider(x, Copies.CopyStartM1, next);
    return next;
}

// Bit 1 of OldEnabl if VDELBL bit 0 is set, else bit 1 of ENABL.
inline bool BallEnabled() {
    const uint8_t* const image = AddressSpace;
    return ((image[VDELBL] & 1) ? Machine.Tia.OldEnabl : image[ENABL]) & 0x02;
}

// What starts at pixel x, in the fixed order: the playfield group, the ball, player 0, missile 0,
// player 1, missile 1. copyStart is NextCopyStart of the pixel before, and is moved on past x.
inline void DrawStartsAt(const LinePlayfield& playfield, int32_t x, int32_t& copyStart) {
    const TiaState& tia = Machine.Tia;
    if ((x & 3) == 0) DrawPlayfieldGroup(playfield, x);
    if (x == tia.PosBl && BallEnabled()) DrawBall(x);
    if (x == copyStart) {
        if (x == Copies.CopyStartP0 && PlayerEnabled<0>()) DrawPlayer<0>(x);
        if (x == Copies.CopyStartM0 && MissileEnabled<0>()) DrawMissile<0>(x);
        if (x == Copies.CopyStartP1 && PlayerEnabled<1>()) DrawPlayer<1>(x);
        if (x == Copies.CopyStartM1 && MissileEnabled<1>()) DrawMissile<1>(x);
        copyStart = NextCopyStart(x);
    }
}

// The first pixel after x at which an object may start; 160 if none does. No instruction runs
// inside a stretch that is drawn, so the ball's place and enable bit hold for all of it.
inline int32_t NextStart(int32_t x, int32_t copyStart) {
    int32_t next = copyStart;
    if (BallEnabled()) Consider(x, Machine.Tia.PosBl, next);
    return next;
}

// How pixels are composed, in one place. A pixel whose objects are the mask m shows the layer
// Layers[priority[m]] (priority: CTRLPF's table, TiaState::ActivePriority) at its position and
// latches CollisionTable[m]. A mask without player or missile bits shows the playfield layer
// under either priority and latches only what the ball over the playfield latches (checked below
// for every mask), so a run of such pixels is composed at once (ComposePlayfieldRun,
// ComposePlayfieldPixels). Every path that finishes pixels goes through ComposeEachPixel or one
// of those.
constexpr uint8_t PlayersAndMissiles = MaskPlayer0 | MaskMissile0 | MaskPlayer1 | MaskMissile1;

constexpr bool RunsWithoutPlayersShowThePlayfieldLayer() {
    for (unsigned m = 0; m < 64; ++m) {
        if (m & PlayersAndMissiles) continue;
        if (PriorityNormal[m] > SelectPlayfield || PriorityPlayfieldFirst[m] > SelectPlayfield) return false;
        const bool ballOverPlayfield = (m & (MaskBall | MaskPlayfield)) == (MaskBall | MaskPlayfield);
        if (CollisionTable[m] != (ballOverPlayfield ? CollisionTable[MaskBall | MaskPlayfield] : 0)) return false;
    }
    return true;
}
static_assert(RunsWithoutPlayersShowThePlayfieldLayer());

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

// The rule for the Word of pixels at x (a byte a pixel), whose masks hold no player or missile
// bit and OR to `objects`: they show the playfield layer and latch what `objects` latches, the
// ball over the playfield or nothing.
template <class Word>
inline void ComposePlayfieldRun(int32_t x, uint8_t objects) {
    Machine.Tia.CollisionWord |= CollisionTable[objects];
    std::memcpy(LineBuffer + x, PlayfieldLayer + x, sizeof(Word));
}

// The same for a Word of pixels that no object covers and that are drawn and finished at once:
// they latch nothing and show their playfield-layer colours, which go to the line without
// passing through the layer.
static_assert(CollisionTable[0] == 0 && CollisionTable[MaskPlayfield] == 0);
template <class Word>
inline void ComposeUncovered(int32_t x, Word colours) {
    std::memcpy(LineBuffer + x, &colours, sizeof(Word));
}

// The same for the pixels from x to the end of their group, which hold the playfield bit at
// most. Written as the four pixels from x: those past the group are not finished yet, and are
// written again when they are (LineMargin).
inline void ComposePlayfieldPixels(int32_t x) {
    std::memcpy(LineBuffer + x, PlayfieldLayer + x, 4);
}

// Pixels x to end - 1, which lie in one group; nothing can be drawn into them any more. A group
// holding nothing but the playfield is one run, the usual case; any other goes pixel by pixel.
// The run is written as four pixels from x: those from `end` on are written again when they are
// finished (the next start is at `end`), and a line abandoned before that is never shown.
inline void FinishPixels(int32_t x, int32_t end) {
    const int32_t group = x & ~3;
    uint32_t masks;
    std::memcpy(&masks, ObjectMask + group, 4);
    if (masks & ~(MaskPlayfield * EachByte)) {
        ComposeEachPixel(x, end);
        return;
    }
    ComposePlayfieldPixels(x);
}

// FinishPixels for the whole group at x. A group with the ball but without players or missiles
// is one run too: the playfield bit covers whole groups, so the OR of the four masks latches
// exactly what the pixels do.
inline void FinishGroup(int32_t x) {
    uint32_t masks;
    std::memcpy(&masks, ObjectMask + x, 4);
    masks |= masks >> 16;
    const uint8_t objects = static_cast<uint8_t>(masks | masks >> 8);
    if (objects & PlayersAndMissiles) {
        ComposeEachPixel(x, x + 4);
        return;
    }
    ComposePlayfieldRun<uint32_t>(x, objects);
}

// Byte i of ShownPixels[n][k] is 0xFF where pixel 8k + i of a 16-pixel block lies in a group that
// shows the playfield, bit i / 4 + 2k of the block's PfNibbles entry n. Byte i of a word in memory
// is pixel i.
static_assert(std::endian::native == std::endian::little);
constexpr auto ShownPixels = [] {
    std::array<std::array<uint64_t, 2>, 16> t{};
    for (unsigned n = 0; n < 16; ++n)
        for (unsigned group = 0; group < 4; ++group)
            if (n & (1u << group)) t[n][group / 2] |= 0xFFFFFFFFull << (32 * (group % 2));
    return t;
}();

// DrawPlayfieldGroup and FinishGroup for the groups from x (a group boundary) that end at or
// before `end`; returns the pixel after them. A group into which no object has been drawn, the
// usual case, is a run of uncovered pixels: it goes to the line at once, a whole PfNibbles entry
// of four groups, or two groups, at a time where it can.
inline int32_t DrawAndFinishGroups(const LinePlayfield& playfield, int32_t x, int32_t end) {
    const uint64_t background = playfield.Background;
    while (x + 4 <= end) {
        if ((x & 15) == 0 && x + 16 <= end) {
            uint64_t masks[2];
            std::memcpy(masks, ObjectMask + x, 16);
            if ((masks[0] | masks[1]) == 0) {
                const std::array<uint64_t, 2>& shown = ShownPixels[playfield.Nibbles[x >> 4]];
                const uint64_t change = playfield.Colour(x) ^ background;
                ComposeUncovered<uint64_t>(x, background ^ (change & shown[0]));
                ComposeUncovered<uint64_t>(x + 8, background ^ (change & shown[1]));
                x += 16;
                continue;
            }
        }
        if ((x & 7) == 0 && x + 8 <= end) {
            uint64_t masks;
            std::memcpy(&masks, ObjectMask + x, 8);
            if (masks == 0) {
                const uint64_t shown = ShownPixels[playfield.Bits(x) & 3][0];
                ComposeUncovered<uint64_t>(x, background ^ ((playfield.Colour(x) ^ background) & shown));
                x += 8;
                continue;
            }
        }
        uint32_t mask;
        std::memcpy(&mask, ObjectMask + x, 4);
        if (mask != 0) {
            DrawPlayfieldGroup(playfield, x);
            FinishGroup(x);
        } else {
            const bool set = playfield.Bits(x) & 1;
            ComposeUncovered<uint32_t>(x, static_cast<uint32_t>(set ? playfield.Colour(x) : background));
        }
        x += 4;
    }
    return x;
}

} // namespace

// Pixels from LineDrawnTo up to `end`, with the machine as it stands: no instruction runs inside.
void DrawLineUpTo(int32_t end) {
    int32_t x = LineDrawnTo;
    LineDrawnTo = end;
    const LinePlayfield playfield(Machine.Tia);
    int32_t copyStart = NextCopyStart(x - 1);
    while (x < end) {
        DrawStartsAt(playfield, x, copyStart);
        const int32_t next = std::min(NextStart(x, copyStart), end);
        const int32_t groupEnd = std::min((x | 3) + 1, next);
        FinishPixels(x, groupEnd);
        x = DrawAndFinishGroups(playfield, groupEnd, next);
        if (x < next) {
            DrawPlayfieldGroup(playfield, x);
            FinishPixels(x, next);
            x = next;
        }
    }
}

RunStatus RenderScanline() {
    Machine.WsyncHalt = 0;
    const RunStatus blank = RunHblankCpu();
    if (blank & LineEndBits) return blank;

    // Cleared in 32-byte pieces, which the compiler turns into vector stores: one 160-byte clear
    // becomes a string instruction that is slow to start.
    static_assert(VisiblePixels % 32 == 0);
    for (int32_t i = 0; i < VisiblePixels; i += 32) {
        std::memset(ObjectMask + i, 0, 32);
        std::memset(PlayfieldLayer + i, 0, 32);
    }
    const TiaState& tia = Machine.Tia;
    Copies = {tia.PosP0, tia.PosM0, tia.PosP1, tia.PosM1, 0, 0, 0, 0};

    // The processor runs ahead of the beam: the line is drawn up to an instruction's pixel only
    // when that instruction is about to change what the picture shows or read a collision latch
    // (DrawUpToBeam, from the TIA's handlers), and to its end after the last one.
    LineDrawnTo = 0;
    // A halted CPU has NextCpuPixel -1, so this one test also covers WsyncHalt.
    while (static_cast<uint32_t>(Machine.NextCpuPixel) < static_cast<uint32_t>(VisiblePixels)) {
        const RunStatus status = RunInstruction();
        if (status & LineEndBits) {
            DrawUpToBeam(); // the collisions of the pixels the beam passed stay latched
            LineDrawnTo = NotDrawing;
            return status;
        }
        if (status & StatusWsync) {
            Machine.WsyncHalt = 0xFF;
            Machine.NextCpuPixel = -1;
            break;
        }
        Machine.NextCpuPixel = PixelAtCycleEnd(NextOpcodeCycles() + Machine.CyclesInLine) - LookaheadOffset;
    }
    DrawLineUpTo(VisiblePixels);
    LineDrawnTo = NotDrawing;
    return Machine.WsyncHalt ? StatusWsync : StatusGoOn;
}
