// The tables by which a pixel's object mask is composed: the layer it shows under either
// priority and the collision latches it sets.
#include "tia/video/compose.h"

namespace {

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

namespace {

// What ComposeRun relies on for a run of masks without player or missile bits: each shows the
// playfield layer under either priority and latches only what the ball over the playfield does.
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

} // namespace
