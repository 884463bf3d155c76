// The one emulated console: its state record and its memory block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "emulation/core/run_status.h"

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

struct TiaState {
    uint8_t PfNibbles[15] = {};
    uint8_t PfRightBase = 0;
    uint8_t ScoreMode = 0;
    const uint8_t* ActivePriority = PriorityNormal;
    uint8_t ColorBk = 0, ColorPf = 0, ColorP1 = 0, ColorP0 = 0;
    uint8_t BallWidth = 1;
    uint8_t P0PixelWidth = 1, P1PixelWidth = 1;
    uint8_t M0Width = 1, M1Width = 1;
    uint8_t P0Copies = 1, P1Copies = 1;
    int32_t P0CopySpacing = 0, P1CopySpacing = 0;
    int32_t MotionBl = 0, MotionP0 = 0, MotionM0 = 0, MotionP1 = 0, MotionM1 = 0;
    int32_t PosBl = 0, PosP0 = 0, PosM0 = 0, PosP1 = 0, PosM1 = 0;
    uint8_t OldGrp0 = 0, OldGrp1 = 0, OldEnabl = 0;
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
