#include "renderer_reference.h"

#include <cstring>

#include "bus/register_addresses.h"
#include "bus/riot.h"
#include "core/execution.h"
#include "core/machine.h"
#include "tia/video/renderer.h"

namespace reference {

uint8_t Line[VisiblePixels];
int32_t PixelsDrawn = 0;

namespace {

// Objects draw ahead of the beam from their start pixel; the widest, a quadruple-width player
// starting at pixel 159, reaches pixel 190.
constexpr int32_t Room = VisiblePixels + 32;

enum Object : uint8_t { Playfield = 1, Ball = 2, Player0 = 4, Missile0 = 8, Player1 = 16, Missile1 = 32 };

// Which objects cover each pixel, and the colours drawn into it. A player and its missile share
// one colour per pixel: the one drawn last. The playfield colour (background, playfield or ball)
// uses 0 for "nothing drawn yet": the ball writes its colour over all the pixels it covers at its
// start pixel, and a playfield group, when its first pixel comes, fills only the pixels still at 0.
uint8_t Covered[Room];
uint8_t PlayfieldColour[Room];
uint8_t PlayerColour[2][Room];

uint8_t Register(uint16_t address) { return AddressSpace[address]; }

// Playfield bit of group g (0 to 39, four pixels each): PF0 bits 4-7, PF1 bits 7-0, PF2 bits 0-7
// from the left; the right half repeats the left, or mirrors it when CTRLPF bit 0 is set.
bool PlayfieldBit(int32_t g) {
    int32_t h = g % 20;
    if (g >= 20 && (Register(CTRLPF) & 0x01)) h = 19 - h;
    if (h < 4) return (Register(PF0) >> (4 + h)) & 1;
    if (h < 12) return (Register(PF1) >> (7 - (h - 4))) & 1;
    return (Register(PF2) >> (h - 12)) & 1;
}

void DrawPlayfieldGroup(int32_t x) {
    const bool set = PlayfieldBit(x / 4);
    uint8_t colour = Register(COLUBK);
    if (set) {
        const bool score = Register(CTRLPF) & 0x02;
        colour = score ? Register(x < VisiblePixels / 2 ? COLUP0 : COLUP1) : Register(COLUPF);
    }
    for (int32_t p = x; p < x + 4; ++p) {
        if (set) Covered[p] |= Playfield;
        if (PlayfieldColour[p] == 0) PlayfieldColour[p] = colour;
    }
}

bool BallEnabled() {
    const uint8_t enabl = (Register(VDELBL) & 1) ? Machine.Tia.Ball.OldEnable : Register(ENABL);
    return enabl & 0x02;
}

void DrawBall(int32_t x) {
    const int32_t width = 1 << ((Register(CTRLPF) >> 4) & 3);
    for (int32_t p = x; p < x + width; ++p) {
        Covered[p] |= Ball;
        PlayfieldColour[p] = Register(COLUPF);
    }
}

// NUSIZ bits 0-2: how many copies of the player (and its missile) a line has, how far apart
// their starts are, and how many pixels a bit of the player's graphics covers.
struct Copies {
    int32_t Count, Spacing, PixelsPerBit;
};
constexpr Copies CopiesOf[8] = {{1, 0, 1}, {2, 16, 1}, {2, 32, 1}, {3, 16, 1},
                                {2, 64, 1}, {1, 0, 2}, {3, 32, 1}, {1, 0, 4}};

// The start pixel of the next copy of each player and missile, from the position at the line's
// start, and how many copies the line has drawn. A copy is drawn when the beam reaches its start
// while it is enabled; only then does the next one follow, at the spacing of NUSIZ as it is then.
struct CopyTrack {
    int32_t Start = 0;
    int32_t Drawn = 0;
};
CopyTrack PlayerCopy[2], MissileCopy[2];

void NextCopy(CopyTrack& copy, int n) {
    const Copies& c = CopiesOf[Register(static_cast<uint16_t>(NUSIZ0 + n)) & 7];
    ++copy.Drawn;
    if (c.Count > copy.Drawn) copy.Start += c.Spacing;
}

// A player copy counts as drawn when GRPn or VDELPn is not zero, even if it shows nothing.
bool PlayerEnabled(int n) {
    return Register(static_cast<uint16_t>(GRP0 + n)) | Register(static_cast<uint16_t>(VDELP0 + n));
}

void DrawPlayer(int32_t x, int n) {
    const TiaState& tia = Machine.Tia;
    const bool delayed = Register(static_cast<uint16_t>(VDELP0 + n)) & 1;
    const uint8_t graphics = delayed ? (n == 0 ? tia.Player[0].OldGraphics : tia.Player[1].OldGraphics) : Register(static_cast<uint16_t>(GRP0 + n));
    const bool reflected = Register(static_cast<uint16_t>(REFP0 + n)) & 0x08;
    const int32_t width = CopiesOf[Register(static_cast<uint16_t>(NUSIZ0 + n)) & 7].PixelsPerBit;
    const uint8_t colour = Register(static_cast<uint16_t>(COLUP0 + n));
    // Bit 7 is the leftmost pixel, bit 0 when reflected.
    for (int32_t i = 0; i < 8; ++i) {
        const int bit = reflected ? i : 7 - i;
        if (!((graphics >> bit) & 1)) continue;
        for (int32_t p = x + i * width; p < x + (i + 1) * width; ++p) {
            Covered[p] |= n == 0 ? Player0 : Player1;
            PlayerColour[n][p] = colour;
        }
    }
    NextCopy(PlayerCopy[n], n);
}

// Enabled by ENAMn bit 1 unless RESMPn bit 1 locks the missile to its player.
bool MissileEnabled(int n) {
    return (Register(static_cast<uint16_t>(ENAM0 + n)) & 0x02) && !(Register(static_cast<uint16_t>(RESMP0 + n)) & 0x02);
}

void DrawMissile(int32_t x, int n) {
    const int32_t width = 1 << ((Register(static_cast<uint16_t>(NUSIZ0 + n)) >> 4) & 3);
    for (int32_t p = x; p < x + width; ++p) {
        Covered[p] |= n == 0 ? Missile0 : Missile1;
        PlayerColour[n][p] = Register(static_cast<uint16_t>(COLUP0 + n));
    }
    NextCopy(MissileCopy[n], n);
}

// What pixel x shows. Normally player 0 and missile 0 lie above player 1 and missile 1, which
// lie above the ball, the playfield and the background; CTRLPF bit 2 puts the ball and the
// playfield above both players.
uint8_t Shown(int32_t x) {
    const uint8_t c = Covered[x];
    const bool playfieldFirst = Register(CTRLPF) & 0x04;
    if (playfieldFirst && (c & (Playfield | Ball))) return PlayfieldColour[x];
    if (c & (Player0 | Missile0)) return PlayerColour[0][x];
    if (c & (Player1 | Missile1)) return PlayerColour[1][x];
    return PlayfieldColour[x];
}

// The collision latches as the registers CXM0P to CXPPMM read them: bit 2n + 1 of the collision
// word is D7 of register n, bit 2n its D6.
struct Latch {
    uint8_t A, B;
    uint16_t Register;
    bool D7;
};
constexpr Latch Latches[15] = {
    {Missile0, Player1, CXM0P, true},   {Missile0, Player0, CXM0P, false},
    {Missile1, Player0, CXM1P, true},   {Missile1, Player1, CXM1P, false},
    {Player0, Playfield, CXP0FB, true}, {Player0, Ball, CXP0FB, false},
    {Player1, Playfield, CXP1FB, true}, {Player1, Ball, CXP1FB, false},
    {Missile0, Playfield, CXM0FB, true}, {Missile0, Ball, CXM0FB, false},
    {Missile1, Playfield, CXM1FB, true}, {Missile1, Ball, CXM1FB, false},
    {Ball, Playfield, CXBLPF, true},    {Player0, Player1, CXPPMM, true},
    {Missile0, Missile1, CXPPMM, false},
};

void LatchCollisions(int32_t x) {
    const uint8_t c = Covered[x];
    for (const Latch& latch : Latches)
        if ((c & latch.A) && (c & latch.B)) {
            const int bit = 2 * (latch.Register - CXM0P) + (latch.D7 ? 1 : 0);
            Machine.Tia.CollisionWord = static_cast<uint16_t>(Machine.Tia.CollisionWord | (1u << bit));
        }
}

// The processor's next instruction runs at the pixel before the one at which it ends.
void ScheduleNextInstruction() {
    const int32_t cycles = BaseCycleTable[AddressSpace[Machine.Cpu.PC & 0x1FFF]];
    Machine.NextCpuPixel = PixelAtCycleEnd(cycles + Machine.CyclesInLine) - 1;
}

} // namespace

RunStatus RenderLine() {
    Machine.WsyncHalt = 0;
    PixelsDrawn = 0;
    const RunStatus blank = RunHblankCpu();
    if (blank & StatusFrameEnd) return blank; // a frame end, or a jam (its status has that bit too)

    std::memset(Covered, 0, sizeof Covered);
    std::memset(PlayfieldColour, 0, sizeof PlayfieldColour);
    std::memset(PlayerColour, 0, sizeof PlayerColour);
    const TiaState& tia = Machine.Tia;
    PlayerCopy[0] = {tia.Player[0].Position, 0};
    PlayerCopy[1] = {tia.Player[1].Position, 0};
    MissileCopy[0] = {tia.Missile[0].Position, 0};
    MissileCopy[1] = {tia.Missile[1].Position, 0};

    for (int32_t x = 0; x < VisiblePixels; ++x) {
        // First the processor, if an instruction is due at this pixel (never while WSYNC halts it).
        if (!Machine.WsyncHalt && x == Machine.NextCpuPixel) {
            const RunStatus status = ExecuteInstruction(AddressSpace);
            AdvanceTimer(Machine.Cpu.InstructionCycles);
            if (status & StatusFrameEnd) return status; // frame end or jam: the line stops here
            if (status & StatusWsync) {
                Machine.WsyncHalt = 0xFF;
                Machine.NextCpuPixel = -1;
            } else {
                ScheduleNextInstruction();
            }
        }
        // Then what starts here, in this order, with the registers as they now are.
        if (x % 4 == 0) DrawPlayfieldGroup(x);
        if (x == tia.Ball.Position && BallEnabled()) DrawBall(x);
        for (int n = 0; n < 2; ++n) {
            if (x == PlayerCopy[n].Start && PlayerEnabled(n)) DrawPlayer(x, n);
            if (x == MissileCopy[n].Start && MissileEnabled(n)) DrawMissile(x, n);
        }
        // Then the pixel itself.
        LatchCollisions(x);
        Line[x] = Shown(x);
        PixelsDrawn = x + 1;
    }
    return Machine.WsyncHalt ? StatusWsync : StatusGoOn;
}

} // namespace reference
