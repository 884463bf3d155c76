// How a line is made, and where. After the horizontal blank the processor runs ahead of the beam;
// the line is drawn up to an instruction's pixel only when that instruction is about to change
// the picture or read a collision latch (DrawUpToBeam, called through the TIA's register tables),
// and to its end after the last instruction (RenderScanline). This file is that line walk:
// DrawLineUpTo walks such a stretch from one start to the next (a pixel where an object may
// start: DrawStartsAt, NextStart) and finishes each stretch group by group (FinishStretch).
//
// The pieces it walks through, each in one place:
// - objects.cpp: how an object is drawn (DrawSpan, which every object's pixels go through into
//   ObjectMask and the object's layer; DrawBall, DrawPlayer and DrawMissile say which spans, from
//   the records in TiaState); objects.h: whether an object would be drawn. Past CoveredTo no
//   object lies, and the line is filled from the playfield.
// - playfield.h: the playfield's groups, decoded at the register writes into rows over the line
//   (their colour rule is playfield.cpp's), copied a group at a time where objects may lie
//   (DrawPlayfieldGroup) or straight onto the line where none does (FillUncoveredGroups).
// - compose.h: how pixels are composed; every pixel of LineBuffer is written there. A pixel's
//   object mask picks its layer through CTRLPF's priority table and latches CollisionTable
//   (compose.cpp holds the tables); a group is finished as one run where it can be.
// The pieces are inline headers but for the objects' drawing, which runs once per object start:
// the walk calls them for every group.
//
// tests/renderer_reference.cpp is the same line drawn pixel by pixel with the processor at each
// instruction's pixel; the RendererReference tests hold the two together.
#include "tia/video/renderer.h"

#include <algorithm>
#include <cstring>

#include "bus/riot.h"
#include "core/execution.h"
#include "tia/video/compose.h"
#include "tia/video/objects.h"
#include "tia/video/playfield.h"

uint8_t ObjectMask[VisiblePixels + ObjectMargin];
uint8_t PlayfieldLayer[VisiblePixels + PlayfieldMargin];
uint8_t PlayerLayer[2][VisiblePixels + ObjectMargin];
uint8_t LineBuffer[VisiblePixels + LineMargin];
ScanlineCopies Copies;
int32_t CoveredTo = 0;
int32_t LineDrawnTo = NotDrawing;

namespace {

// Statuses that end the line at once (frame end, jam), and those that also stop the blank phase.
constexpr RunStatus LineEndBits = 0x07;
constexpr RunStatus BlankEndBits = 0x27;

// The first line cycle whose end lies past the horizontal blank, on a visible pixel.
constexpr uint32_t FirstVisibleCycle = HblankClocks / ClocksPerCycle + 1;
static_assert(PixelAtCycleEnd(static_cast<int32_t>(FirstVisibleCycle) - 1) < 0 &&
              PixelAtCycleEnd(static_cast<int32_t>(FirstVisibleCycle)) > 0);

// The loops fetch each instruction once: to look at its opcode's base cycles, which say where it
// will end, and then to run it.
RunStatus RunInstruction(FetchedInstruction fetched) {
    const RunStatus status = ExecuteFetched(AddressSpace, fetched);
    CountTimerCycles(Machine.Cpu.InstructionCycles);
    return status;
}

int32_t CyclesAtEndOf(FetchedInstruction fetched) {
    return BaseCycleTable[fetched.Opcode()] + Machine.CyclesInLine;
}

} // namespace

RunStatus RunHblankCpu() {
    RunStatus status;
    FetchedInstruction next = FetchInstruction(AddressSpace);
    for (;;) {
        status = RunInstruction(next);
        if (status & BlankEndBits) break;
        next = FetchInstruction(AddressSpace);
        // Unsigned: a negative end cycle leaves the blank and, as a negative pixel, runs nothing.
        const uint32_t e = static_cast<uint32_t>(CyclesAtEndOf(next));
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

// The first pixel after x at which `pixel` lies, if it does and lies before `next`.
inline void Consider(int32_t x, int32_t pixel, int32_t& next) {
    if (pixel > x && pixel < next) next = pixel;
}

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

// What starts at pixel x, in the fixed order: the playfield group, the ball, player 0, missile 0,
// player 1, missile 1. copyStart is NextCopyStart of the pixel before, and is moved on past x.
inline void DrawStartsAt(int32_t x, int32_t& copyStart) {
    const TiaState& tia = Machine.Tia;
    if ((x & 3) == 0) DrawPlayfieldGroup(x);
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

// DrawPlayfieldGroup and FinishGroup for the groups from x (a group boundary) that end at or
// before `end`, where objects may lie; returns the pixel after them. The groups that hold none
// are filled as above, several at a time where they can.
inline int32_t DrawAndFinishGroups(int32_t x, int32_t end) {
    while (x + 4 <= end) {
        if ((x & 15) == 0 && x + 16 <= end) {
            uint64_t masks[2];
            std::memcpy(masks, ObjectMask + x, 16);
            if ((masks[0] | masks[1]) == 0) {
                FillSixteen(x);
                x += 16;
                continue;
            }
        }
        if ((x & 7) == 0 && x + 8 <= end) {
            uint64_t masks;
            std::memcpy(&masks, ObjectMask + x, 8);
            if (masks == 0) {
                FillEight(x);
                x += 8;
                continue;
            }
        }
        uint32_t mask;
        std::memcpy(&mask, ObjectMask + x, 4);
        if (mask != 0) {
            DrawPlayfieldGroup(x);
            FinishGroup(x);
        } else {
            FillFour(x);
        }
        x += 4;
    }
    return x;
}

// Pixels x to end - 1, between two starts. Objects drawn so far cover nothing from CoveredTo on:
// up to there the groups are tested for objects, and from there on they are filled. A group that
// `end` cuts is drawn whole, for the objects that may start in the rest of it.
inline void FinishStretch(int32_t x, int32_t end) {
    if (const int32_t covered = std::min(CoveredTo, end); x < covered) {
        const int32_t groupEnd = std::min((x | 3) + 1, covered);
        FinishPixels(x, groupEnd);
        x = DrawAndFinishGroups(groupEnd, covered);
        if (x < covered) {
            DrawPlayfieldGroup(x);
            FinishPixels(x, covered);
            x = covered;
        }
    }
    if (x >= end) return;
    if (x & 3) { // the rest of a group drawn at its first pixel, which holds the playfield at most
        FinishPlayfieldOnly(x);
        x = (x | 3) + 1;
        if (x >= end) return;
    }
    const int32_t whole = end & ~3;
    FillUncoveredGroups(x, whole);
    if (whole < end) {
        DrawPlayfieldGroup(whole);
        FinishPlayfieldOnly(whole);
    }
}

} // namespace

// Pixels from LineDrawnTo up to `end`, with the machine as it stands: no instruction runs inside.
void DrawLineUpTo(int32_t end) {
    int32_t x = LineDrawnTo;
    LineDrawnTo = end;
    int32_t copyStart = NextCopyStart(x - 1);
    while (x < end) {
        DrawStartsAt(x, copyStart);
        const int32_t next = std::min(NextStart(x, copyStart), end);
        FinishStretch(x, next);
        x = next;
    }
}

RunStatus RenderScanline() {
    Machine.WsyncHalt = 0;
    const RunStatus blank = RunHblankCpu();
    if (blank & LineEndBits) return blank;

    // Cleared in 32-byte pieces, which the compiler turns into vector stores: one 160-byte clear
    // becomes a string instruction that is slow to start. Unrolled: a loop's counting would cost
    // as much as the stores.
    static_assert(VisiblePixels % 32 == 0);
#pragma GCC unroll 5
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
    FetchedInstruction next = FetchInstruction(AddressSpace);
    // A halted CPU has NextCpuPixel -1, so this one test also covers WsyncHalt.
    while (static_cast<uint32_t>(Machine.NextCpuPixel) < static_cast<uint32_t>(VisiblePixels)) {
        const RunStatus status = RunInstruction(next);
        if (status & (LineEndBits | StatusWsync)) {
            if (status & LineEndBits) {
                DrawUpToBeam(); // the collisions of the pixels the beam passed stay latched
                LineDrawnTo = NotDrawing;
                return status;
            }
            Machine.WsyncHalt = 0xFF;
            Machine.NextCpuPixel = -1;
            break;
        }
        next = FetchInstruction(AddressSpace);
        Machine.NextCpuPixel = PixelAtCycleEnd(CyclesAtEndOf(next)) - LookaheadOffset;
    }
    DrawLineUpTo(VisiblePixels);
    LineDrawnTo = NotDrawing;
    return Machine.WsyncHalt ? StatusWsync : StatusGoOn;
}
