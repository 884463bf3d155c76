#include "tia/video/registers.h"

#include "bus/bus.h"
#include "bus/register_addresses.h"
#include "core/machine.h"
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

// The line is drawn up to the beam before a write changes what the renderer reads; a write that
// leaves it as it was (the image byte of a register the renderer reads as it stands, or a field
// decoded from one) needs no drawing and is only stored.
inline void DrawUpToBeamIf(bool changes) {
    if (changes) DrawUpToBeam();
}

// A register whose image byte the renderer reads as it draws.
template <uint16_t Address>
void StorePicture(uint8_t value) {
    DrawUpToBeamIf(AddressSpace[Address] != value);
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
    DrawUpToBeam();
    AddressSpace[NUSIZ0 + N] = value;
    const PlayerPattern& p = PlayerPatterns[value & 7];
    PlayerObject& player = Tia.Player[N];
    player.Copies = p.Copies;
    player.CopySpacing = p.Spacing;
    player.PixelWidth = p.PixelsPerBit;
    Tia.Missile[N].Width = ObjectWidths[(value >> 4) & 3];
}

// The object a register acts on by its kind and number, and the colour a COLUxx register sets.
enum class Kind { Player, Missile, Ball };
template <Kind K, int N>
auto& ObjectOf() {
    if constexpr (K == Kind::Player) return Tia.Player[N];
    else if constexpr (K == Kind::Missile) return Tia.Missile[N];
    else return Tia.Ball;
}

template <uint16_t Address>
uint8_t& ColourOf() {
    if constexpr (Address == COLUP0 || Address == COLUP1) return Tia.Player[Address - COLUP0].Colour;
    else if constexpr (Address == COLUPF) return Tia.Playfield.Colour;
    else return Tia.Playfield.Background;
}

template <uint16_t Address>
void WriteColour(uint8_t value) {
    DrawUpToBeamIf(ColourOf<Address>() != value);
    AddressSpace[Address] = value;
    ColourOf<Address>() = value;
}

void WriteCtrlpf(uint8_t value) {
    DrawUpToBeam();
    AddressSpace[CTRLPF] = value;
    Tia.Playfield.RightBase = (value & 0x01) ? 5 : 0;
    Tia.Playfield.ScoreMode = (value >> 1) & 1;
    Tia.ActivePriority = (value & 0x04) ? PriorityPlayfieldFirst : PriorityNormal;
    Tia.Ball.Width = ObjectWidths[(value >> 4) & 3];
}

// Playfield.Nibbles holds the playfield in display order: entry bit 0 is the leftmost group.
void WritePf0(uint8_t value) {
    const uint8_t v = value & 0xF0;
    DrawUpToBeamIf(Tia.Playfield.Nibbles[0] != v >> 4); // the entries of a register change together
    AddressSpace[PF0] = v;
    Tia.Playfield.Nibbles[0] = Tia.Playfield.Nibbles[5] = v >> 4;
    Tia.Playfield.Nibbles[14] = BitReverseTable[v] & 0x0F;
}

void WritePf1(uint8_t value) {
    DrawUpToBeamIf(Tia.Playfield.Nibbles[12] != (value & 0x0F) || Tia.Playfield.Nibbles[13] != value >> 4);
    AddressSpace[PF1] = value;
    const uint8_t r = BitReverseTable[value];
    Tia.Playfield.Nibbles[1] = Tia.Playfield.Nibbles[6] = r & 0x0F;
    Tia.Playfield.Nibbles[2] = Tia.Playfield.Nibbles[7] = r >> 4;
    Tia.Playfield.Nibbles[12] = value & 0x0F;
    Tia.Playfield.Nibbles[13] = value >> 4;
}

void WritePf2(uint8_t value) {
    DrawUpToBeamIf(Tia.Playfield.Nibbles[3] != (value & 0x0F) || Tia.Playfield.Nibbles[4] != value >> 4);
    AddressSpace[PF2] = value;
    Tia.Playfield.Nibbles[3] = Tia.Playfield.Nibbles[8] = value & 0x0F;
    Tia.Playfield.Nibbles[4] = Tia.Playfield.Nibbles[9] = value >> 4;
    const uint8_t r = BitReverseTable[value];
    Tia.Playfield.Nibbles[10] = r & 0x0F;
    Tia.Playfield.Nibbles[11] = r >> 4;
}

template <Kind K, int N, int32_t Offset>
void WriteReset(uint8_t) {
    DrawUpToBeam();
    ObjectOf<K, N>().Position = PlaceAt(Offset);
}

template <int C>
void UpdateDivider() {
    const uint8_t audc = AddressSpace[AUDC0 + C];
    const uint8_t steps = static_cast<uint8_t>(AddressSpace[AUDF0 + C] + 1);
    Machine.Audio.Channel[C].ToneDivider = (audc & 0x0C) == 0x0C ? steps * 3 : steps;
}

template <int C>
void WriteAudc(uint8_t value) {
    AddressSpace[AUDC0 + C] = value & 0x0F;
    UpdateDivider<C>();
}

template <int C>
void WriteAudf(uint8_t value) {
    AddressSpace[AUDF0 + C] = value & 0x1F;
    UpdateDivider<C>();
}

template <int C>
void WriteAudv(uint8_t value) {
    AddressSpace[AUDV0 + C] = value & 0x0F;
    Machine.Audio.Channel[C].ToneVolume = static_cast<uint8_t>((value & 0x0F) * 8);
}

void WriteGrp0(uint8_t value) {
    DrawUpToBeam();
    Tia.Player[1].OldGraphics = AddressSpace[GRP1];
    AddressSpace[GRP0] = value;
}

void WriteGrp1(uint8_t value) {
    DrawUpToBeam();
    Tia.Player[0].OldGraphics = AddressSpace[GRP0];
    Tia.Ball.OldEnable = AddressSpace[ENABL];
    AddressSpace[GRP1] = value;
}

template <uint16_t Address, Kind K, int N>
void WriteMotion(uint8_t value) {
    AddressSpace[Address] = value;
    ObjectOf<K, N>().Motion = MotionOf(value);
}

template <int N>
void WriteResmp(uint8_t value) {
    DrawUpToBeam();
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
    DrawUpToBeam();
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
    DrawUpToBeam();
    for (unsigned i = CXM0P; i <= CXPPMM; ++i) AddressSpace[i] = 0;
    Tia.CollisionWord = 0;
}

} // namespace

// In register order, VSYNC (0x00) to CXCLR (0x2C).
const TiaWriteHandler TiaWriteTable[TiaWriteRegisterCount] = {
    WriteVsync,                                            // VSYNC
    WriteVblank,                                           // VBLANK
    WriteWsync,                                            // WSYNC
    WriteRsync,                                            // RSYNC
    WriteNusiz<0>,                                         // NUSIZ0
    WriteNusiz<1>,                                         // NUSIZ1
    WriteColour<COLUP0>,
    WriteColour<COLUP1>,
    WriteColour<COLUPF>,
    WriteColour<COLUBK>,
    WriteCtrlpf,                                           // CTRLPF
    StorePicture<REFP0>,
    StorePicture<REFP1>,
    WritePf0,                                              // PF0
    WritePf1,                                              // PF1
    WritePf2,                                              // PF2
    WriteReset<Kind::Player, 0, PlayerResetOffset>,        // RESP0
    WriteReset<Kind::Player, 1, PlayerResetOffset>,        // RESP1
    WriteReset<Kind::Missile, 0, MissileResetOffset>,      // RESM0
    WriteReset<Kind::Missile, 1, MissileResetOffset>,      // RESM1
    WriteReset<Kind::Ball, 0, MissileResetOffset>,         // RESBL
    WriteAudc<0>,                                          // AUDC0
    WriteAudc<1>,                                          // AUDC1
    WriteAudf<0>,                                          // AUDF0
    WriteAudf<1>,                                          // AUDF1
    WriteAudv<0>,                                          // AUDV0
    WriteAudv<1>,                                          // AUDV1
    WriteGrp0,                                             // GRP0
    WriteGrp1,                                             // GRP1
    StorePicture<ENAM0>,
    StorePicture<ENAM1>,
    StorePicture<ENABL>,                                   // Ball.OldEnable follows GRP1 writes only
    WriteMotion<HMP0, Kind::Player, 0>,
    WriteMotion<HMP1, Kind::Player, 1>,
    WriteMotion<HMM0, Kind::Missile, 0>,
    WriteMotion<HMM1, Kind::Missile, 1>,
    WriteMotion<HMBL, Kind::Ball, 0>,
    StorePicture<VDELP0>,
    StorePicture<VDELP1>,
    StorePicture<VDELBL>,
    WriteResmp<0>,                                         // RESMP0
    WriteResmp<1>,                                         // RESMP1
    WriteHmove,                                            // HMOVE
    WriteHmclr,                                            // HMCLR
    WriteCxclr,                                            // CXCLR
};
