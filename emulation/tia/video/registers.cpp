// The TIA's register handlers for the picture, its read handlers, and the two tables that the bus
// dispatches through, both made from the register list (tia/register_list.def). The list says
// which accesses go with the line drawn up to the beam; the tables' entries do that drawing before
// the handler runs, so a handler only stores and decodes.
#include "tia/video/registers.h"

#include <iterator>
#include <type_traits>

#include "bus/bus.h"
#include "bus/register_addresses.h"
#include "core/machine.h"
#include "tia/audio/audio_registers.h"
#include "tia/video/playfield.h"
#include "tia/video/renderer.h"

namespace {

constinit TiaState& Tia = Machine.Tia;

// The cycle within the line at which the writing instruction ends.
int32_t WriteCycle() {
    return Machine.CyclesInLine + static_cast<int32_t>(Machine.Cpu.InstructionCycles);
}

int32_t PlaceAt(int32_t offset) {
    const int32_t p = ClocksPerCycle * WriteCycle() - offset;
    return p < 0 ? 0 : p;
}

// A register whose image byte the renderer reads as it draws.
template <uint16_t Address>
void StorePicture(uint8_t value) {
    AddressSpace[Address] = value;
}

void WriteVsync(uint8_t value) {
    AddressSpace[VSYNC] = value;
    if (value & 0x02) Machine.Cpu.CurrentStatus = StatusFrameEnd;
}

void WriteVblank(uint8_t value) {
    AddressSpace[VBLANK] = value;
    if (value & 0x80)
        for (unsigned i = INPT0; i <= INPT3; ++i) AddressSpace[i] = 0;
    if (value & 0x02) {
        Tia.VblankOn = 1;
        Machine.Cpu.CurrentStatus = StatusVblankOn;
    } else {
        Tia.VblankOn = 0;
        Machine.Cpu.CurrentStatus = StatusVblankOff;
    }
}

void WriteWsync(uint8_t value) {
    AddressSpace[WSYNC] = value;
    Machine.Cpu.CurrentStatus = StatusWsync;
}

// RSYNC is ignored: moving CyclesInLine mid-line would starve the CPU and let the count drift.
void WriteRsync(uint8_t) {}

template <int N>
void WriteNusiz(uint8_t value) {
    AddressSpace[NUSIZ0 + N] = value;
    const PlayerPattern& p = PlayerPatterns[value & 7];
    PlayerObject& player = Tia.Player[N];
    player.Copies = p.Copies;
    player.CopySpacing = p.Spacing;
    player.PixelWidth = p.PixelsPerBit;
    Tia.Missile[N].Width = ObjectWidths[(value >> 4) & 3];
}

// The object that the register at Address of a group in object order (RESP0-RESBL, HMP0-HMBL:
// player 0, player 1, missile 0, missile 1, the ball) acts on; First is the group's first address.
template <uint16_t Address, uint16_t First>
auto& ObjectAt() {
    constexpr unsigned i = Address - First;
    static_assert(i < 5);
    if constexpr (i < 2) return Tia.Player[i];
    else if constexpr (i < 4) return Tia.Missile[i - 2];
    else return Tia.Ball;
}

// The colour a COLUxx register sets.
template <uint16_t Address>
uint8_t& ColourOf() {
    if constexpr (Address == COLUP0 || Address == COLUP1) return Tia.Player[Address - COLUP0].Colour;
    else if constexpr (Address == COLUPF) return Tia.Playfield.Colour;
    else return Tia.Playfield.Background;
}

// The playfield's blocks that show a colour once it is set: every block the background's or the
// playfield's, and in score mode those of a player's half (decoded with the other half).
template <uint16_t Address>
void DecodeBlocksShowing() {
    if constexpr (Address == COLUP0 || Address == COLUP1) {
        if (Tia.Playfield.ScoreMode) DecodePlayfield();
    } else {
        DecodePlayfield();
    }
}

template <uint16_t Address>
void WriteColour(uint8_t value) {
    AddressSpace[Address] = value;
    uint8_t& colour = ColourOf<Address>();
    if (colour == value) return;
    colour = value;
    DecodeBlocksShowing<Address>();
}

void WriteCtrlpf(uint8_t value) {
    AddressSpace[CTRLPF] = value;
    const uint8_t rightBase = (value & 0x01) ? 5 : 0, scoreMode = (value >> 1) & 1;
    if (rightBase != Tia.Playfield.RightBase || scoreMode != Tia.Playfield.ScoreMode) {
        Tia.Playfield.RightBase = rightBase;
        Tia.Playfield.ScoreMode = scoreMode;
        DecodePlayfield();
    }
    Tia.ActivePriority = (value & 0x04) ? PriorityPlayfieldFirst : PriorityNormal;
    Tia.Ball.Width = ObjectWidths[(value >> 4) & 3];
}

// Whether a write of PF0, PF1 or PF2 changes the playfield's entries. The entries of a PF
// register change together, so the entries written in plain order tell.
template <uint16_t Address>
bool PlayfieldChanges(uint8_t value) {
    const uint8_t* const nibbles = Tia.Playfield.Nibbles;
    if constexpr (Address == PF0) return nibbles[0] != (value & 0xF0) >> 4;
    else if constexpr (Address == PF1) return nibbles[12] != (value & 0x0F) || nibbles[13] != value >> 4;
    else return nibbles[3] != (value & 0x0F) || nibbles[4] != value >> 4;
}

// Playfield.Nibbles holds the playfield in display order: entry bit 0 is the leftmost group. A
// write that leaves the entries as they are leaves the decoded row too.
void WritePf0(uint8_t value) {
    const uint8_t v = value & 0xF0;
    AddressSpace[PF0] = v;
    if (!PlayfieldChanges<PF0>(v)) return;
    Tia.Playfield.Nibbles[0] = Tia.Playfield.Nibbles[5] = v >> 4;
    Tia.Playfield.Nibbles[14] = BitReverseTable[v] & 0x0F;
    DecodePlayfieldRegister(0);
}

void WritePf1(uint8_t value) {
    AddressSpace[PF1] = value;
    if (!PlayfieldChanges<PF1>(value)) return;
    const uint8_t r = BitReverseTable[value];
    Tia.Playfield.Nibbles[1] = Tia.Playfield.Nibbles[6] = r & 0x0F;
    Tia.Playfield.Nibbles[2] = Tia.Playfield.Nibbles[7] = r >> 4;
    Tia.Playfield.Nibbles[12] = value & 0x0F;
    Tia.Playfield.Nibbles[13] = value >> 4;
    DecodePlayfieldRegister(1);
}

void WritePf2(uint8_t value) {
    AddressSpace[PF2] = value;
    if (!PlayfieldChanges<PF2>(value)) return;
    Tia.Playfield.Nibbles[3] = Tia.Playfield.Nibbles[8] = value & 0x0F;
    Tia.Playfield.Nibbles[4] = Tia.Playfield.Nibbles[9] = value >> 4;
    const uint8_t r = BitReverseTable[value];
    Tia.Playfield.Nibbles[10] = r & 0x0F;
    Tia.Playfield.Nibbles[11] = r >> 4;
    DecodePlayfieldRegister(2);
}

template <uint16_t Address>
void WriteReset(uint8_t) {
    ObjectAt<Address, RESP0>().Position = PlaceAt(Address < RESM0 ? PlayerResetOffset : MissileResetOffset);
}

void WriteGrp0(uint8_t value) {
    Tia.Player[1].OldGraphics = AddressSpace[GRP1];
    AddressSpace[GRP0] = value;
}

void WriteGrp1(uint8_t value) {
    Tia.Player[0].OldGraphics = AddressSpace[GRP0];
    Tia.Ball.OldEnable = AddressSpace[ENABL];
    AddressSpace[GRP1] = value;
}

template <uint16_t Address>
void WriteMotion(uint8_t value) {
    AddressSpace[Address] = value;
    ObjectAt<Address, HMP0>().Motion = MotionOf(value);
}

template <int N>
void WriteResmp(uint8_t value) {
    AddressSpace[RESMP0 + N] = value;
    if (!(value & 0x02)) Tia.Missile[N].Position = Tia.Player[N].Position + 4;
}

void Move(int32_t& position, int32_t motion) {
    int32_t p = position + motion;
    if (p < 0)
        p += VisiblePixels;
    else if (p >= VisiblePixels)
        p -= VisiblePixels;
    position = p;
}

void WriteHmove(uint8_t) {
    Move(Tia.Ball.Position, Tia.Ball.Motion);
    Move(Tia.Player[0].Position, Tia.Player[0].Motion);
    Move(Tia.Missile[0].Position, Tia.Missile[0].Motion);
    Move(Tia.Player[1].Position, Tia.Player[1].Motion);
    Move(Tia.Missile[1].Position, Tia.Missile[1].Motion);
}

void WriteHmclr(uint8_t) {
    for (unsigned i = HMP0; i <= HMBL; ++i) AddressSpace[i] = 0;
    Tia.Ball.Motion = Tia.Player[0].Motion = Tia.Missile[0].Motion = Tia.Player[1].Motion = Tia.Missile[1].Motion = 0;
}

void WriteCxclr(uint8_t) {
    for (unsigned i = CXM0P; i <= CXPPMM; ++i) AddressSpace[i] = 0;
    Tia.CollisionWord = 0;
}

// Collision register N: bit 7 is latch 2N+1, bit 6 latch 2N; the read is also kept in the image.
template <int N>
uint8_t ReadCollision() {
    // CXBLPF has a single latch (BL-PF); its bit 6 reads 0 whatever bit 12 of the word holds.
    constexpr uint8_t Mask = N == 6 ? 0x80 : 0xC0;
    const uint8_t v = static_cast<uint8_t>((((Tia.CollisionWord >> (2 * N)) & 3) << 6) & Mask);
    AddressSpace[CXM0P + N] = v;
    return v;
}

uint8_t ReadInpt0() { return AddressSpace[INPT0]; }
uint8_t ReadInpt1() { return AddressSpace[INPT1]; }
uint8_t ReadUndefined() { return UndefinedTiaRead; }
uint8_t ReadInpt4() { return AddressSpace[INPT4] = Machine.Inpt4Input; }
uint8_t ReadInpt5() { return AddressSpace[INPT5] = Machine.Inpt5Input; }

// When the line is drawn up to the beam before the handler of the register at Address runs: the
// list's `picture` column. A rule with Changes draws when Changes(value) holds; Apart never draws.
// What is compared is what the renderer reads, so a write of a reset's cleared image byte still
// changes the decoded colour or playfield.
template <uint16_t Address>
struct Apart {};

template <uint16_t Address>
struct Always {
    static constexpr bool Changes(uint8_t) { return true; }
};

template <uint16_t Address>
struct IfImageChanges {
    static bool Changes(uint8_t value) { return AddressSpace[Address] != value; }
};

template <uint16_t Address>
struct IfColourChanges {
    static bool Changes(uint8_t value) { return ColourOf<Address>() != value; }
};

template <uint16_t Address>
struct IfPlayfieldChanges {
    static bool Changes(uint8_t value) { return PlayfieldChanges<Address>(value); }
};

// A GRP write changes its own image byte and the copy that the vertical delay of the other
// player shows (a GRP1 write also the ball's): if all of them already hold what they will, the
// picture stays as it is.
template <uint16_t Address>
struct IfGraphicsChange {
    static bool Changes(uint8_t value) {
        const uint8_t* const image = AddressSpace;
        if constexpr (Address == GRP0)
            return image[GRP0] != value || Tia.Player[1].OldGraphics != image[GRP1];
        else
            return image[GRP1] != value || Tia.Player[0].OldGraphics != image[GRP0] ||
                   Tia.Ball.OldEnable != image[ENABL];
    }
};

template <class Rule>
concept Draws = requires(uint8_t value) { Rule::Changes(value); };

template <TiaWriteHandler Handler, class Rule>
void DrawThenWrite(uint8_t value) {
    if (Rule::Changes(value)) DrawUpToBeam();
    Handler(value);
}

template <TiaReadHandler Handler>
uint8_t DrawThenRead() {
    DrawUpToBeam();
    return Handler();
}

// A table entry: the handler itself where the access keeps apart from the picture.
template <TiaWriteHandler Handler, class Rule>
constexpr TiaWriteHandler WriteEntry() {
    if constexpr (Draws<Rule>) return DrawThenWrite<Handler, Rule>;
    else return Handler;
}

template <TiaReadHandler Handler, class Rule>
constexpr TiaReadHandler ReadEntry() {
    if constexpr (Draws<Rule>) {
        static_assert(Rule::Changes(0), "a read draws always or never");
        return DrawThenRead<Handler>;
    } else {
        return Handler;
    }
}

// Each table is filled in list order, so each row must sit at its place: write row i at address
// i, read row i at the image address CXM0P + i, and each name the register of its address.
struct RegisterRow {
    uint16_t Name, Address;
};

constexpr RegisterRow WriteRows[] = {
#define TIA_WRITE(name, address, handler, picture) {name, address},
#define TIA_READ(...)
#include "tia/register_list.def"
#undef TIA_READ
#undef TIA_WRITE
};

constexpr RegisterRow ReadRows[] = {
#define TIA_WRITE(...)
#define TIA_READ(name, address, handler, picture) {name, address},
#include "tia/register_list.def"
#undef TIA_READ
#undef TIA_WRITE
};

template <std::size_t N>
constexpr bool EachRowAtItsPlace(const RegisterRow (&rows)[N], uint16_t first) {
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].Name != rows[i].Address || rows[i].Address != first + i) return false;
    return true;
}
static_assert(std::size(WriteRows) == TiaWriteRegisterCount && EachRowAtItsPlace(WriteRows, VSYNC),
              "the write rows hold each write register once, in address order");
// The read table is decoded by address & 0x0F; after the last read register come 0x0E and 0x0F.
constexpr std::size_t UndefinedReadAddresses = 2;
static_assert(std::size(ReadRows) + UndefinedReadAddresses == TiaReadAddressMask + 1 &&
                  EachRowAtItsPlace(ReadRows, CXM0P) && (CXM0P & TiaReadAddressMask) == 0,
              "the read rows hold each read register once, in address order");

} // namespace

const TiaWriteHandler TiaWriteTable[TiaWriteRegisterCount] = {
#define TIA_WRITE(name, address, handler, picture) WriteEntry<handler, picture<address>>(),
#define TIA_READ(...)
#include "tia/register_list.def"
#undef TIA_READ
#undef TIA_WRITE
};

const TiaReadHandler TiaReadTable[TiaReadAddressMask + 1] = {
#define TIA_WRITE(...)
#define TIA_READ(name, address, handler, picture) ReadEntry<handler, picture<address>>(),
#include "tia/register_list.def"
#undef TIA_READ
#undef TIA_WRITE
    ReadUndefined, // 0x0E
    ReadUndefined, // 0x0F
};
