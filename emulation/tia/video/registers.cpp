#include "emulation/tia/video/registers.h"

#include "emulation/bus/bus.h"
#include "emulation/bus/register_addresses.h"
#include "emulation/core/machine.h"
#include "emulation/tia/video/renderer.h"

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
    DrawUpToBeam();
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

template <uint16_t Address, uint8_t TiaState::*Colour>
void WriteColour(uint8_t value) {
    DrawUpToBeam();
    AddressSpace[Address] = value;
    Tia.*Colour = value;
}

void WriteCtrlpf(uint8_t value) {
    DrawUpToBeam();
    AddressSpace[CTRLPF] = value;
    Tia.PfRightBase = (value & 0x01) ? 5 : 0;
    Tia.ScoreMode = (value >> 1) & 1;
    Tia.ActivePriority = (value & 0x04) ? PriorityPlayfieldFirst : PriorityNormal;
    Tia.BallWidth = ObjectWidths[(value >> 4) & 3];
}

// PfNibbles holds the playfield in display order: entry bit 0 is the leftmost group.
void WritePf0(uint8_t value) {
    DrawUpToBeam();
    const uint8_t v = value & 0xF0;
    AddressSpace[PF0] = v;
    Tia.PfNibbles[0] = Tia.PfNibbles[5] = v >> 4;
    Tia.PfNibbles[14] = BitReverseTable[v] & 0x0F;
}

void WritePf1(uint8_t value) {
    DrawUpToBeam();
    AddressSpace[PF1] = value;
    const uint8_t r = BitReverseTable[value];
    Tia.PfNibbles[1] = Tia.PfNibbles[6] = r & 0x0F;
    Tia.PfNibbles[2] = Tia.PfNibbles[7] = r >> 4;
    Tia.PfNibbles[12] = value & 0x0F;
    Tia.PfNibbles[13] = value >> 4;
}

void WritePf2(uint8_t value) {
    DrawUpToBeam();
    AddressSpace[PF2] = value;
    Tia.PfNibbles[3] = Tia.PfNibbles[8] = value & 0x0F;
    Tia.PfNibbles[4] = Tia.PfNibbles[9] = value >> 4;
    const uint8_t r = BitReverseTable[value];
    Tia.PfNibbles[10] = r & 0x0F;
    Tia.PfNibbles[11] = r >> 4;
}

template <int32_t TiaState::*Position, int32_t Offset>
void WriteReset(uint8_t) {
    DrawUpToBeam();
    Tia.*Position = PlaceAt(Offset);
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
    Tia.OldGrp1 = AddressSpace[GRP1];
    AddressSpace[GRP0] = value;
}

void WriteGrp1(uint8_t value) {
    DrawUpToBeam();
    Tia.OldGrp0 = AddressSpace[GRP0];
    Tia.OldEnabl = AddressSpace[ENABL];
    AddressSpace[GRP1] = value;
}

template <uint16_t Address, int32_t TiaState::*Motion>
void WriteMotion(uint8_t value) {
    AddressSpace[Address] = value;
    Tia.*Motion = MotionOf(value);
}

template <uint16_t Address, int32_t TiaState::*Missile, int32_t TiaState::*Player>
void WriteResmp(uint8_t value) {
    DrawUpToBeam();
    AddressSpace[Address] = value;
    if (!(value & 0x02)) Tia.*Missile = Tia.*Player + 4;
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
    Move(Tia.PosBl, Tia.MotionBl);
    Move(Tia.PosP0, Tia.MotionP0);
    Move(Tia.PosM0, Tia.MotionM0);
    Move(Tia.PosP1, Tia.MotionP1);
    Move(Tia.PosM1, Tia.MotionM1);
}

void WriteHmclr(uint8_t) {
    for (unsigned i = HMP0; i <= HMBL; ++i) AddressSpace[i] = 0;
    Tia.MotionBl = Tia.MotionP0 = Tia.MotionM0 = Tia.MotionP1 = Tia.MotionM1 = 0;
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
    WriteColour<COLUP0, &TiaState::ColorP0>,
    WriteColour<COLUP1, &TiaState::ColorP1>,
    WriteColour<COLUPF, &TiaState::ColorPf>,
    WriteColour<COLUBK, &TiaState::ColorBk>,
    WriteCtrlpf,                                           // CTRLPF
    StorePicture<REFP0>,
    StorePicture<REFP1>,
    WritePf0,                                              // PF0
    WritePf1,                                              // PF1
    WritePf2,                                              // PF2
    WriteReset<&TiaState::PosP0, PlayerResetOffset>,       // RESP0
    WriteReset<&TiaState::PosP1, PlayerResetOffset>,       // RESP1
    WriteReset<&TiaState::PosM0, MissileResetOffset>,      // RESM0
    WriteReset<&TiaState::PosM1, MissileResetOffset>,      // RESM1
    WriteReset<&TiaState::PosBl, MissileResetOffset>,      // RESBL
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
    StorePicture<ENABL>,                                   // OldEnabl follows GRP1 writes only
    WriteMotion<HMP0, &TiaState::MotionP0>,
    WriteMotion<HMP1, &TiaState::MotionP1>,
    WriteMotion<HMM0, &TiaState::MotionM0>,
    WriteMotion<HMM1, &TiaState::MotionM1>,
    WriteMotion<HMBL, &TiaState::MotionBl>,
    StorePicture<VDELP0>,
    StorePicture<VDELP1>,
    StorePicture<VDELBL>,
    WriteResmp<RESMP0, &TiaState::PosM0, &TiaState::PosP0>,
    WriteResmp<RESMP1, &TiaState::PosM1, &TiaState::PosP1>,
    WriteHmove,                                            // HMOVE
    WriteHmclr,                                            // HMCLR
    WriteCxclr,                                            // CXCLR
};
