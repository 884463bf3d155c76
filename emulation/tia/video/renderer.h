// Scanline renderer: one line of 160 pixels with the CPU interleaved at the beam.
#pragma once

#include "internal/boundary.h"

#include <climits>
#include <cstdint>

#include "core/machine.h"
#include "tia/video/beam.h"

// Room past pixel 159 for the part of an object that starts near the right edge; never read.
inline constexpr int32_t ObjectMargin = 64;
inline constexpr int32_t PlayfieldMargin = 8;
// Subtracted from every instruction pixel predicted inside the visible part of a line.
inline constexpr int32_t LookaheadOffset = 1;

// ObjectMask bits, one per object.
inline constexpr uint8_t MaskPlayfield = 0x01;
inline constexpr uint8_t MaskBall = 0x02;
inline constexpr uint8_t MaskPlayer0 = 0x04;
inline constexpr uint8_t MaskMissile0 = 0x08;
inline constexpr uint8_t MaskPlayer1 = 0x10;
inline constexpr uint8_t MaskMissile1 = 0x20;

// Layer selectors per mask value: 0 or 1 the playfield layer, 2 player 1's, 3 player 0's.
extern const uint8_t PriorityNormal[64];
extern const uint8_t PriorityPlayfieldFirst[64];
// CollisionWord bits latched by the objects of a mask value.
extern const uint16_t CollisionTable[64];

extern uint8_t ObjectMask[VisiblePixels + ObjectMargin];
// Background, playfield and ball colours. Entry 0 means "not drawn": at its start pixel the ball
// writes its colour over all the pixels it covers, ahead of the playfield groups still to come,
// and a group fills only the entries that are still 0. So a ball of colour 0 shows colour 0 only
// in the group it starts in; in the later groups it covers, their playfield or background colour
// shows through.
extern uint8_t PlayfieldLayer[VisiblePixels + PlayfieldMargin];
// Each player's layer: its own colour and its missile's.
extern uint8_t PlayerLayer[2][VisiblePixels + ObjectMargin];
inline constexpr uint8_t MaskPlayer[2] = {MaskPlayer0, MaskPlayer1};
inline constexpr uint8_t MaskMissile[2] = {MaskMissile0, MaskMissile1};
// The line's colours; pixels 0 to 159 are the line. Past them, room for the last playfield run
// that a finish writes as a whole word from a pixel near the right edge; never read.
inline constexpr int32_t LineMargin = 3;
extern uint8_t LineBuffer[VisiblePixels + LineMargin];

// Per-line copy state of players and missiles: where the next copy starts and how many the line
// has drawn. The ball is tested against its position directly.
struct CopyTrack {
    int32_t Start;
    uint8_t Drawn;
};
struct ScanlineCopies {
    CopyTrack Player[2], Missile[2];
};
extern ScanlineCopies Copies;
// The pixel after the last one any object drawn on this line covers.
extern int32_t CoveredTo;

RunStatus RunHblankCpu();
RunStatus RenderScanline();

// Pixels 0 to LineDrawnTo - 1 of the line being drawn are finished, and what starts at
// LineDrawnTo is still to be drawn; NotDrawing outside the visible part of a line.
inline constexpr int32_t NotDrawing = INT32_MAX;
extern int32_t LineDrawnTo;
// The line from LineDrawnTo up to pixel end - 1, with the machine as it stands.
void DrawLineUpTo(int32_t end);
// The line up to the pixel of the instruction now running. The TIA's register tables call it
// before a write that changes what the picture shows and before a collision read (the register
// list says which); outside the visible part of a line it does nothing.
inline void DrawUpToBeam() {
    if (Machine.NextCpuPixel > LineDrawnTo) DrawLineUpTo(Machine.NextCpuPixel);
}

// Drawing routines of one line (objects.cpp); each draws an object in one go from its start pixel
// x. The playfield groups are drawn by an inline routine, DrawPlayfieldGroup (playfield.h).
void DrawBall(int32_t x);
void DrawPlayer(int n, int32_t x);
void DrawMissile(int n, int32_t x);
