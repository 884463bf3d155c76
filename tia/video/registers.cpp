/*
 * Turns CPU writes to the TIA's registers into state that is ready to use. The table at the end is
 * indexed by register address; its handlers keep the written byte, masked where bits are unused,
 * in AddressSpace and derive widths, positions, playfield groups and tone dividers from it into
 * Machine.Tia and Machine.Audio. VSYNC, VBLANK and WSYNC also report through the CPU's
 * CurrentStatus. Some handlers read back bytes that earlier writes left in AddressSpace, so the
 * image must be kept even where a derived value exists.
 */
#include "tia/video/registers.h"

#include "bus/bus.h"
#include "core/machine.h"
#include "tia/video/renderer.h"

namespace {

// constinit binds the reference at compile time, so no handler depends on the order in which files
// are initialised.
constinit TiaState& Tia = Machine.Tia;

// The cycle within the line at which the writing instruction ends.
int32_t WriteCycle() {
    return Machine.CyclesInLine + static_cast<int32_t>(Machine.Cpu.InstructionCycles);
}

// Three pixels pass per CPU cycle. With an offset of 68, for example, a write ending at cycle 30
// gives 90 - 68 = 22, while one at cycle 20 gives -8 and is held at 0, the left edge.
int32_t PlaceAt(int32_t offset) {
    const int32_t p = 3 * WriteCycle() - offset;
    return p < 0 ? 0 : p;
}

// A handler receives only the value, so the address is a template argument and each register gets
// its own function for the table.
template <uint8_t Address>
void Store(uint8_t value) { AddressSpace[Address] = value; }

template <uint8_t Address>
void StoreCopyEnable(uint8_t value) {
    AddressSpace[Address] = value;
    // Shared by the graphics, missile enable, player delay and RESMP writes; no handler here
    // lowers it again.
    Tia.CopyEnableWritten = 1;
}

void WriteVsync(uint8_t value) {
    AddressSpace[0x00] = value;
    // A write with bit 1 clear leaves the status as it was, so only switching the sync on ends a
    // frame.
    if (value & 0x02) Machine.Cpu.CurrentStatus = StatusFrameEnd;
}

void WriteVblank(uint8_t value) {
    AddressSpace[0x01] = value;
    // Bit 7 grounds the paddle inputs, so their four bytes drop to 0.
    if (value & 0x80)
        for (unsigned i = 0x38; i <= 0x3B; ++i) AddressSpace[i] = 0;
    if (value & 0x02) {
        Tia.VblankOn = 1;
        Machine.Cpu.CurrentStatus = StatusVblankOn;
    } else {
        Tia.VblankOn = 0;
        Machine.Cpu.CurrentStatus = StatusVblankOff;
    }
}

void WriteWsync(uint8_t value) {
    AddressSpace[0x02] = value;
    Machine.Cpu.CurrentStatus = StatusWsync;
}

// RSYNC is ignored: moving CyclesInLine mid-line would starve the CPU and let the count drift.
void WriteRsync(uint8_t) {}

template <int N>
void WriteNusiz(uint8_t value) {
    AddressSpace[0x04 + N] = value;
    // Bits 0 to 2 choose the player's copies and bits 4 and 5 the missile's width: 0x25 takes
    // pattern 5 and ObjectWidths[2].
    const PlayerPattern& p = PlayerPatterns[value & 7];
    const uint8_t missileWidth = ObjectWidths[(value >> 4) & 3];
    if constexpr (N == 0) {
        Tia.P0Copies = p.Copies;
        Tia.P0CopySpacing = p.Spacing;
        Tia.P0PixelWidth = p.PixelsPerBit;
        Tia.M0Width = missileWidth;
    } else {
        Tia.P1Copies = p.Copies;
        Tia.P1CopySpacing = p.Spacing;
        Tia.P1PixelWidth = p.PixelsPerBit;
        Tia.M1Width = missileWidth;
    }
}

template <uint8_t Address, uint8_t TiaState::*Colour>
void WriteColour(uint8_t value) {
    AddressSpace[Address] = value;
    Tia.*Colour = value;
}

void WriteCtrlpf(uint8_t value) {
    AddressSpace[0x0A] = value;
    // PfNibbles entries 0 to 4 are the left half, 5 to 9 repeat it and 10 to 14 mirror it. A base
    // of 5 moves the right half from the repeat to the mirror.
    Tia.PfRightBase = (value & 0x01) ? 5 : 0;
    Tia.ScoreMode = (value >> 1) & 1;
    Tia.ActivePriority = (value & 0x04) ? PriorityPlayfieldFirst : PriorityNormal;
    Tia.BallWidth = ObjectWidths[(value >> 4) & 3];
}

// PfNibbles holds the playfield in display order: entry bit 0 is the leftmost group.
void WritePf0(uint8_t value) {
    // PF0 has only its high four bits, shown from bit 4 up. A value of 0x10 gives 1 in entry 0,
    // the leftmost group, and 8 in entry 14, the rightmost.
    const uint8_t v = value & 0xF0;
    AddressSpace[0x0D] = v;
    Tia.PfNibbles[0] = Tia.PfNibbles[5] = v >> 4;
    Tia.PfNibbles[14] = BitReverseTable[v] & 0x0F;
}

void WritePf1(uint8_t value) {
    AddressSpace[0x0E] = value;
    // PF1 is shown from bit 7 down, so the normal order needs the reversed byte and the mirror the
    // plain one: 0x80 gives 1 in entry 1 and 8 in entry 13.
    const uint8_t r = BitReverseTable[value];
    Tia.PfNibbles[1] = Tia.PfNibbles[6] = r & 0x0F;
    Tia.PfNibbles[2] = Tia.PfNibbles[7] = r >> 4;
    Tia.PfNibbles[12] = value & 0x0F;
    Tia.PfNibbles[13] = value >> 4;
}

// PF2 is shown from bit 0 up, so here the plain byte serves the normal order and the reversed one
// the mirror.
void WritePf2(uint8_t value) {
    AddressSpace[0x0F] = value;
    Tia.PfNibbles[3] = Tia.PfNibbles[8] = value & 0x0F;
    Tia.PfNibbles[4] = Tia.PfNibbles[9] = value >> 4;
    const uint8_t r = BitReverseTable[value];
    Tia.PfNibbles[10] = r & 0x0F;
    Tia.PfNibbles[11] = r >> 4;
}

// The value is ignored: the moment of the write alone sets the position.
template <int32_t TiaState::*Position, int32_t Offset>
void WriteReset(uint8_t) { Tia.*Position = PlaceAt(Offset); }

// The divider depends on both AUDC and AUDF, so each of their handlers stores its byte first and
// then calls this. AUDF 31 gives 32 steps, or 96 when AUDC bits 2 and 3 are both set.
template <int C>
void UpdateDivider() {
    const uint8_t audc = AddressSpace[0x15 + C];
    const uint8_t steps = static_cast<uint8_t>(AddressSpace[0x17 + C] + 1);
    Machine.Audio.Channel[C].ToneDivider = (audc & 0x0C) == 0x0C ? steps * 3 : steps;
}

template <int C>
void WriteAudc(uint8_t value) {
    AddressSpace[0x15 + C] = value & 0x0F;
    UpdateDivider<C>();
}

template <int C>
void WriteAudf(uint8_t value) {
    AddressSpace[0x17 + C] = value & 0x1F;
    UpdateDivider<C>();
}

template <int C>
void WriteAudv(uint8_t value) {
    AddressSpace[0x19 + C] = value & 0x0F;
    // Scales the volume 0 to 15 up to 0 to 120.
    Machine.Audio.Channel[C].ToneVolume = static_cast<uint8_t>((value & 0x0F) * 8);
}

void WriteGrp0(uint8_t value) {
    // Writing one player's graphics latches the other's current byte as its old one, which
    // vertical delay shows. The latch happens whether or not a delay is on.
    Tia.OldGrp1 = AddressSpace[0x1C];
    AddressSpace[0x1B] = value;
    Tia.CopyEnableWritten = 1;
}

void WriteGrp1(uint8_t value) {
    Tia.OldGrp0 = AddressSpace[0x1B];
    // The ball's enable is latched here as well, so a delayed ball follows GRP1 writes.
    Tia.OldEnabl = AddressSpace[0x1F];
    AddressSpace[0x1C] = value;
    Tia.CopyEnableWritten = 1;
}

template <uint8_t Address, int32_t TiaState::*Motion>
void WriteMotion(uint8_t value) {
    AddressSpace[Address] = value;
    // Nothing moves yet; the decoded motion waits for HMOVE.
    Tia.*Motion = MotionOf(value);
}

template <uint8_t Address, int32_t TiaState::*Missile, int32_t TiaState::*Player>
void WriteResmp(uint8_t value) {
    AddressSpace[Address] = value;
    Tia.CopyEnableWritten = 1;
    // Clearing bit 1 releases the missile four pixels to the right of its player's position.
    if (!(value & 0x02)) Tia.*Missile = Tia.*Player + 4;
}

// Wraps around the 160-pixel line: 158 + 5 becomes 3, and 2 - 7 becomes 155. One correction is
// enough while the motion is shorter than a line.
void Move(int32_t& position, int32_t motion) {
    int32_t p = position + motion;
    if (p < 0)
        p += 160;
    else if (p >= 160)
        p -= 160;
    position = p;
}

// The motions are kept, so a second HMOVE moves the objects again by the same amounts.
void WriteHmove(uint8_t) {
    Move(Tia.PosBl, Tia.MotionBl);
    Move(Tia.PosP0, Tia.MotionP0);
    Move(Tia.PosM0, Tia.MotionM0);
    Move(Tia.PosP1, Tia.MotionP1);
    Move(Tia.PosM1, Tia.MotionM1);
}

void WriteHmclr(uint8_t) {
    for (unsigned i = 0x20; i <= 0x24; ++i) AddressSpace[i] = 0;
    // The decoded motions must go with the register bytes, because HMOVE reads only these.
    Tia.MotionBl = Tia.MotionP0 = Tia.MotionM0 = Tia.MotionP1 = Tia.MotionM1 = 0;
}

void WriteCxclr(uint8_t) {
    for (unsigned i = 0x30; i <= 0x37; ++i) AddressSpace[i] = 0;
    // Cleared along with the collision bytes, so that the two records agree.
    Tia.CollisionWord = 0;
}

} // namespace

// The position in the table decides which address reaches a handler, while the template argument
// decides which byte it stores; the two must match, and the order must not change.
const TiaWriteHandler TiaWriteTable[45] = {
    WriteVsync,                                         // 00 VSYNC
    WriteVblank,                                        // 01 VBLANK
    WriteWsync,                                         // 02 WSYNC
    WriteRsync,                                         // 03 RSYNC
    WriteNusiz<0>,                                      // 04 NUSIZ0
    WriteNusiz<1>,                                      // 05 NUSIZ1
    WriteColour<0x06, &TiaState::ColorP0>,              // 06 COLUP0
    WriteColour<0x07, &TiaState::ColorP1>,              // 07 COLUP1
    WriteColour<0x08, &TiaState::ColorPf>,              // 08 COLUPF
    WriteColour<0x09, &TiaState::ColorBk>,              // 09 COLUBK
    WriteCtrlpf,                                        // 0A CTRLPF
    Store<0x0B>,                                        // 0B REFP0
    Store<0x0C>,                                        // 0C REFP1
    WritePf0,                                           // 0D PF0
    WritePf1,                                           // 0E PF1
    WritePf2,                                           // 0F PF2
    WriteReset<&TiaState::PosP0, PlayerResetOffset>,    // 10 RESP0
    WriteReset<&TiaState::PosP1, PlayerResetOffset>,    // 11 RESP1
    WriteReset<&TiaState::PosM0, MissileResetOffset>,   // 12 RESM0
    WriteReset<&TiaState::PosM1, MissileResetOffset>,   // 13 RESM1
    WriteReset<&TiaState::PosBl, MissileResetOffset>,   // 14 RESBL
    WriteAudc<0>,                                       // 15 AUDC0
    WriteAudc<1>,                                       // 16 AUDC1
    WriteAudf<0>,                                       // 17 AUDF0
    WriteAudf<1>,                                       // 18 AUDF1
    WriteAudv<0>,                                       // 19 AUDV0
    WriteAudv<1>,                                       // 1A AUDV1
    WriteGrp0,                                          // 1B GRP0
    WriteGrp1,                                          // 1C GRP1
    StoreCopyEnable<0x1D>,                              // 1D ENAM0
    StoreCopyEnable<0x1E>,                             // 1E ENAM1
    Store<0x1F>,                                        // 1F ENABL (OldEnabl follows GRP1 writes only)
    WriteMotion<0x20, &TiaState::MotionP0>,             // 20 HMP0
    WriteMotion<0x21, &TiaState::MotionP1>,             // 21 HMP1
    WriteMotion<0x22, &TiaState::MotionM0>,             // 22 HMM0
    WriteMotion<0x23, &TiaState::MotionM1>,             // 23 HMM1
    WriteMotion<0x24, &TiaState::MotionBl>,             // 24 HMBL
    StoreCopyEnable<0x25>,                              // 25 VDELP0
    StoreCopyEnable<0x26>,                              // 26 VDELP1
    Store<0x27>,                                        // 27 VDELBL
    WriteResmp<0x28, &TiaState::PosM0, &TiaState::PosP0>, // 28 RESMP0
    WriteResmp<0x29, &TiaState::PosM1, &TiaState::PosP1>, // 29 RESMP1
    WriteHmove,                                         // 2A HMOVE
    WriteHmclr,                                         // 2B HMCLR
    WriteCxclr,                                         // 2C CXCLR
};
