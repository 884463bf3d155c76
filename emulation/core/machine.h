// The one emulated console: its state record and its memory block.
#pragma once

#include "internal/boundary.h"

#include <cstddef>
#include <cstdint>

#include "tenbrook/run_status.h"

// Memory block: the 13-bit AddressSpace image followed by the RomImage.
inline constexpr std::size_t AddressSpaceSize = 0x2000;
inline constexpr std::size_t RomImageSize = 16385;
inline constexpr std::size_t RomImageOffset = AddressSpaceSize;
inline constexpr std::size_t MemoryBlockSize = AddressSpaceSize + RomImageSize;
inline constexpr uint32_t CartridgeWindowBase = 0x1000;

using OpcodeHandler = void (*)(uint8_t* as, uint32_t a);
using BankHandler = uint8_t (*)(uint32_t a, uint8_t d);
using TimerTickHandler = void (*)(int32_t d);

// Handlers the state starts with; defined by their owning modules.
uint8_t BankNone(uint32_t a, uint8_t d);
void Tick1024(int32_t d);
extern const uint8_t PriorityNormal[64];

struct CpuState {
    uint8_t A = 0, X = 0, Y = 0, P = 0;
    uint16_t PC = 0;
    uint8_t S = 0;
    uint32_t InstructionCycles = 0;
    RunStatus CurrentStatus = 0;
};

// The TIA's objects as its register handlers decode them. The renderer draws from these and from
// the image bytes of the registers it reads as they stand (GRPx, ENAxx, VDELxx, REFPx, RESMPx).

// The playfield: Nibbles holds it in display order, entry bit 0 the leftmost group of four pixels;
// entries 0-4 are the left half, 5-9 the right half repeated and 10-14 it reflected, from
// RightBase (0 or 5: CTRLPF bit 0) on. The ball shows the playfield's colour.
struct PlayfieldObject {
    uint8_t Nibbles[15] = {};
    uint8_t RightBase = 0;
    uint8_t ScoreMode = 0; // the left half in player 0's colour, the right in player 1's
    uint8_t Background = 0, Colour = 0;
};

// A player and, through NUSIZ, its missile's copies: how many, how far apart their starts are,
// how many pixels a graphics bit covers. Its missile shows its colour. OldGraphics is GRPn as it
// stood before the other player's GRP write (what VDELPn shows).
struct PlayerObject {
    int32_t Position = 0, Motion = 0;
    int32_t CopySpacing = 0;
    uint8_t Copies = 1, PixelWidth = 1;
    uint8_t Colour = 0;
    uint8_t OldGraphics = 0;
};

struct MissileObject {
    int32_t Position = 0, Motion = 0;
    uint8_t Width = 1;
};

// OldEnable is ENABL as it stood before the last GRP1 write (what VDELBL shows).
struct BallObject {
    int32_t Position = 0, Motion = 0;
    uint8_t Width = 1;
    uint8_t OldEnable = 0;
};

struct TiaState {
    PlayfieldObject Playfield;
    const uint8_t* ActivePriority = PriorityNormal;
    PlayerObject Player[2];
    MissileObject Missile[2];
    BallObject Ball;
    uint16_t CollisionWord = 0;
    uint8_t VblankOn = 0;
};

struct RiotState {
    uint8_t TimerCount = 0;
    int16_t TimerPrescale = 0;
    TimerTickHandler TimerTick = Tick1024;
    uint8_t TimerExpired = 0;
    // The processor's cycles not yet counted into the fields above (CountTimerCycles), and how
    // many may gather before the count must go on cycle step by cycle step: the cycle of the
    // next expiry, whose step decides what the count starts again from. 0 until computed.
    // Derived, never stored in a state: every frame ends with the count brought up to date.
    int32_t PendingCycles = 0;
    int32_t PendingLimit = 0;
};

struct ToneChannel {
    uint8_t ToneDivider = 0; // 0 until the first AUDC or AUDF write
    int8_t ToneCounter = 0;
    uint8_t ToneVolume = 0;
    uint8_t ToneLevel = 0;
    uint16_t Poly4 = 0, Poly5 = 0, Poly9 = 0;
};

struct AudioState {
    ToneChannel Channel[2];
    uint16_t SampleStep = 0;
    uint16_t SampleAccumulator = 0;
};

struct CartridgeState {
    BankHandler BankScheme = BankNone;
    uint32_t RomChecksum = 0;
    uint32_t RomSize = 0; // bytes of the image loaded last
};

struct MachineState {
    CpuState Cpu;
    // Instruction trace: the bytes at PC of the last 256 instructions.
    uint32_t TraceBytes[256] = {};
    uint32_t TraceIndex = 0;
    // Beam and frame counters.
    int32_t CyclesInLine = 0;
    int32_t NextCpuPixel = 0;
    uint8_t WsyncHalt = 0;
    int32_t LineCounter = 0;
    uint32_t FrameCounter = 0;
    // Live input bytes written by the front end.
    uint8_t SwchaInput = 0, SwchbInput = 0, Inpt4Input = 0, Inpt5Input = 0;
    uint8_t Paddle0Position = 0;
    TiaState Tia;
    RiotState Riot;
    AudioState Audio;
    CartridgeState Cart;
};

extern MachineState Machine;
alignas(64) extern uint8_t MemoryBlock[MemoryBlockSize];
inline uint8_t* const AddressSpace = MemoryBlock;
inline uint8_t* const RomImage = MemoryBlock + RomImageOffset;

void ResetMachine(uint8_t* as);

// Puts the whole machine back to its program-start values (for tests and tools).
void ClearMachineForTesting();
