// How a line is made. After the horizontal blank the processor runs ahead of the beam; the line is
// drawn up to an instruction's pixel only when that instruction is about to change the picture or
// read a collision latch (DrawUpToBeam, called by the TIA's handlers), and to its end after the
// last instruction (RenderScanline). DrawLineUpTo walks such a stretch from one start to the next
// (a pixel where an object may start: DrawStartsAt, NextStart).
//
// How an object is drawn: in one place, DrawSpan, which every object's pixels go through into
// ObjectMask and the object's layer; DrawBall, DrawPlayer and DrawMissile only say which spans
// (one routine each for both players and both missiles, from the records in TiaState), and
// PlayfieldGroups is the one source of the playfield's groups and colours (DrawPlayfieldGroup and
// the Fill routines). Past CoveredTo no object lies, and the line is filled from the playfield.
//
// How pixels are composed: in one place, the section "How pixels are composed" below. A pixel's
// object mask picks its layer through CTRLPF's priority table and latches CollisionTable;
// ComposeEachPixel applies that pixel by pixel, ComposeRun once to a run of pixels of one mask
// (or without players and missiles, which a compile-time check ties to the same tables), and
// ComposeUncovered to a run that no object covers.
//
// tests/renderer_reference.cpp is the same line drawn pixel by pixel with the processor at each
// instruction's pixel; the RendererReference tests hold the two together.
#include "tia/video/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "bus/register_addresses.h"
#include "bus/riot.h"
#include "core/execution.h"
#include "tia/video/registers.h"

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
uint8_t PlayerLayer[2][VisiblePixels + ObjectMargin];
uint8_t LineBuffer[VisiblePixels + LineMargin];
ScanlineCopies Copies;
int32_t CoveredTo = 0;
int32_t LineDrawnTo = NotDrawing;

namespace {

uint8_t* const Layers[4] = {PlayfieldLayer, PlayfieldLayer, PlayerLayer[1], PlayerLayer[0]};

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
constexpr uint64_t EachByte64 = 0x0101010101010101u;

// The playfield as its groups show it, the one source of every path that draws groups (a group
// at a time, DrawPlayfieldGroup, or a word of one or two groups, DrawAndFinishGroups): which
// groups show it (from Playfield.Nibbles) and the colour of a group that does (the players' colours in
// score mode) or does not. Word is a word of pixel colours, a byte a pixel. Taken once a start's
// instruction has run, for the stretch up to the next start: only an instruction changes it.
template <class Word>
struct PlayfieldGroups {
    static constexpr Word EachPixel = static_cast<Word>(0x0101010101010101u);
    const uint8_t* Nibbles; // from RightBase: entries 0-4 equal 5-9, so the left half reads either
    bool Score;
    Word Background, Playfield, Player0, Player1;

    explicit PlayfieldGroups(const TiaState& tia)
        : Nibbles(tia.Playfield.Nibbles + tia.Playfield.RightBase), Score(tia.Playfield.ScoreMode),
          Background(static_cast<Word>(tia.Playfield.Background * EachPixel)),
          Playfield(static_cast<Word>(tia.Playfield.Colour * EachPixel)),
          Player0(static_cast<Word>(tia.Player[0].Colour * EachPixel)),
          Player1(static_cast<Word>(tia.Player[1].Colour * EachPixel)) {}

    // Bit 0: the group at x shows the playfield. Bit 1: so does the group after it, when both lie
    // in one Nibbles entry (x a multiple of 8). Bit 0 of an entry is its leftmost group.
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

// How an object is drawn, for all of them: the pixels of the eight from x that `lanes` covers
// take `colour` in the object's layer and its bit in the mask. Eight at once: every layer and the
// mask have room past the line for a word from any pixel an object can start at.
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

// What each object draws at its start pixel x: the spans of DrawSpan, and CoveredTo moved past them.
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

namespace {

// The first pixel after x at which `pixel` lies, if it does and lies before `next`.
inline void Consider(int32_t x, int32_t pixel, int32_t& next) {
    if (pixel > x && pixel < next) next = pixel;
}

// Whether a copy starting now would be drawn, from the image bytes alone.
inline bool PlayerEnabled(int n) { return AddressSpace[GRP0 + n] | AddressSpace[VDELP0 + n]; }
inline bool MissileEnabled(int n) { return AddressSpace[ENAM0 + n] & ~AddressSpace[RESMP0 + n] & 0x02; }

// The first pixel after x at which a player or missile copy that is enabled now starts; 160 if
// none does. Between two instructions it changes only where a copy is drawn.
inline int32_t NextCopyStart(int32_t x) {
    int32_t next = VisiblePixels;
    for (int n = 0; n < 2; ++n) {
        if (PlayerEnabled(n)) Consider(x, Copies.Player[n].Start, next);
        if (MissileEnabled(n)) Consider(x, Copies.Missile[n].Start, next);
    }
    return next;
}

// Bit 1 of Ball.OldEnable if VDELBL bit 0 is set, else bit 1 of ENABL.
inline bool BallEnabled() {
    const uint8_t* const image = AddressSpace;
    return ((image[VDELBL] & 1) ? Machine.Tia.Ball.OldEnable : image[ENABL]) & 0x02;
}

// What starts at pixel x, in the fixed order: the playfield group, the ball, player 0, missile 0,
// player 1, missile 1. copyStart is NextCopyStart of the pixel before, and is moved on past x.
inline void DrawStartsAt(const LinePlayfield& playfield, int32_t x, int32_t& copyStart) {
    const TiaState& tia = Machine.Tia;
    if ((x & 3) == 0) DrawPlayfieldGroup(playfield, x);
    if (x == tia.Ball.Position && BallEnabled()) DrawBall(x);
    if (x == copyStart) {
        for (int n = 0; n < 2; ++n) {
            if (x == Copies.Player[n].Start && PlayerEnabled(n)) DrawPlayer(n, x);
            if (x == Copies.Missile[n].Start && MissileEnabled(n)) DrawMissile(n, x);
        }
        copyStart = NextCopyStart(x);
    }
}

// The first pixel after x at which an object may start; 160 if none does. No instruction runs
// inside a stretch that is drawn, so the ball's place and enable bit hold for all of it.
inline int32_t NextStart(int32_t x, int32_t copyStart) {
    int32_t next = copyStart;
    if (BallEnabled()) Consider(x, Machine.Tia.Ball.Position, next);
    return next;
}

// How pixels are composed, in one place. A pixel whose objects are the mask m shows the layer
// Layers[priority[m]] (priority: CTRLPF's table, TiaState::ActivePriority) at its position and
// latches CollisionTable[m]: ComposeEachPixel. A run of pixels that share one mask is composed
// once, its colours copied from that layer: ComposeRun. A mask without player or missile bits
// shows the playfield layer under either priority and latches only what the ball over the
// playfield latches (checked below for every mask), so pixels whose masks hold no player or
// missile bit are one run under the OR of their masks, and those no object covers show their
// playfield colours straight away: ComposeUncovered. Every path that finishes pixels goes through
// one of the three.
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
static_assert(CollisionTable[0] == 0 && CollisionTable[MaskPlayfield] == 0);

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

// Pixels x to end - 1, which lie in one group; nothing can be drawn into them any more. A group
// holding nothing but the playfield is one run, the usual case; any other goes pixel by pixel.
// The run is written as four pixels from x: those from `end` on are written again when they are
// finished (the next start is at `end`), and a line abandoned before that is never shown
// (LineMargin).
inline void FinishPixels(int32_t x, int32_t end) {
    const int32_t group = x & ~3;
    uint32_t masks;
    std::memcpy(&masks, ObjectMask + group, 4);
    if (masks & ~(MaskPlayfield * EachByte)) {
        ComposeEachPixel(x, end);
        return;
    }
    ComposeRun<uint32_t>(x, 0);
}

// FinishPixels for the whole group at x. A group with the ball but without players or missiles
// is one run too: the playfield bit covers whole groups, so the OR of the four masks latches
// exactly what the pixels do; so is a group whose four masks are equal.
inline void FinishGroup(int32_t x) {
    uint32_t masks;
    std::memcpy(&masks, ObjectMask + x, 4);
    const uint8_t first = static_cast<uint8_t>(masks);
    const uint32_t any = masks | masks >> 16;
    const uint8_t objects = static_cast<uint8_t>(any | any >> 8);
    if (!(objects & PlayersAndMissiles)) {
        ComposeRun<uint32_t>(x, objects);
    } else if (masks == first * EachByte) {
        ComposeRun<uint32_t>(x, first);
    } else {
        ComposeEachPixel(x, x + 4);
    }
}

// Byte i of ShownPixels[n][k] is 0xFF where pixel 8k + i of a 16-pixel block lies in a group that
// shows the playfield, bit i / 4 + 2k of the block's Playfield.Nibbles entry n. Byte i of a word in memory
// is pixel i.
static_assert(std::endian::native == std::endian::little);
constexpr auto ShownPixels = [] {
    std::array<std::array<uint64_t, 2>, 16> t{};
    for (unsigned n = 0; n < 16; ++n)
        for (unsigned group = 0; group < 4; ++group)
            if (n & (1u << group)) t[n][group / 2] |= 0xFFFFFFFFull << (32 * (group % 2));
    return t;
}();

// The playfield groups at x that no object covers, straight to the line: a whole Playfield.Nibbles entry
// of four groups (x a multiple of 16), two groups (x a multiple of 8) or one.
inline void FillSixteen(const LinePlayfield& playfield, int32_t x) {
    const uint64_t background = playfield.Background;
    const std::array<uint64_t, 2>& shown = ShownPixels[playfield.Nibbles[x >> 4]];
    const uint64_t change = playfield.Colour(x) ^ background;
    ComposeUncovered<uint64_t>(x, background ^ (change & shown[0]));
    ComposeUncovered<uint64_t>(x + 8, background ^ (change & shown[1]));
}

inline void FillEight(const LinePlayfield& playfield, int32_t x) {
    const uint64_t background = playfield.Background;
    const uint64_t shown = ShownPixels[playfield.Bits(x) & 3][0];
    ComposeUncovered<uint64_t>(x, background ^ ((playfield.Colour(x) ^ background) & shown));
}

inline void FillFour(const LinePlayfield& playfield, int32_t x) {
    const bool set = playfield.Bits(x) & 1;
    ComposeUncovered<uint32_t>(x, static_cast<uint32_t>(set ? playfield.Colour(x) : playfield.Background));
}

// The groups from x to end, both group boundaries, with no object in them.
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

// DrawPlayfieldGroup and FinishGroup for the groups from x (a group boundary) that end at or
// before `end`, where objects may lie; returns the pixel after them. The groups that hold none
// are filled as above, several at a time where they can.
inline int32_t DrawAndFinishGroups(const LinePlayfield& playfield, int32_t x, int32_t end) {
    while (x + 4 <= end) {
        if ((x & 15) == 0 && x + 16 <= end) {
            uint64_t masks[2];
            std::memcpy(masks, ObjectMask + x, 16);
            if ((masks[0] | masks[1]) == 0) {
                FillSixteen(playfield, x);
                x += 16;
                continue;
            }
        }
        if ((x & 7) == 0 && x + 8 <= end) {
            uint64_t masks;
            std::memcpy(&masks, ObjectMask + x, 8);
            if (masks == 0) {
                FillEight(playfield, x);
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
            FillFour(playfield, x);
        }
        x += 4;
    }
    return x;
}

// Pixels x to end - 1, between two starts. Objects drawn so far cover nothing from CoveredTo on:
// up to there the groups are tested for objects, and from there on they are filled. A group that
// `end` cuts is drawn whole, for the objects that may start in the rest of it.
inline void FinishStretch(const LinePlayfield& playfield, int32_t x, int32_t end) {
    if (const int32_t covered = std::min(CoveredTo, end); x < covered) {
        const int32_t groupEnd = std::min((x | 3) + 1, covered);
        FinishPixels(x, groupEnd);
        x = DrawAndFinishGroups(playfield, groupEnd, covered);
        if (x < covered) {
            DrawPlayfieldGroup(playfield, x);
            FinishPixels(x, covered);
            x = covered;
        }
    }
    if (x >= end) return;
    if (x & 3) { // the rest of a group drawn at its first pixel, which holds the playfield at most
        ComposeRun<uint32_t>(x, 0);
        x = (x | 3) + 1;
        if (x >= end) return;
    }
    const int32_t whole = end & ~3;
    FillUncoveredGroups(playfield, x, whole);
    if (whole < end) {
        DrawPlayfieldGroup(playfield, whole);
        ComposeRun<uint32_t>(whole, 0);
    }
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
        FinishStretch(playfield, x, next);
        x = next;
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
    for (int n = 0; n < 2; ++n) {
        Copies.Player[n] = {tia.Player[n].Position, 0};
        Copies.Missile[n] = {tia.Missile[n].Position, 0};
    }
    CoveredTo = 0;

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
