/*
 * Owns the single machine record and its memory; a reset needs a cartridge already in the window,
 * while the testing clear wipes that too.
 */
#include "core/machine.h"

#include <cstring>

#include "bus/register_addresses.h"
#include "core/execution.h"
#include "tia/video/playfield.h"

MachineState Machine;
alignas(64) uint8_t MemoryBlock[MemoryBlockSize];

static uint16_t ReadWord(const uint8_t* as, uint32_t address) {
    return static_cast<uint16_t>(as[address] | (as[address + 1] << 8));
}

void ResetMachine(uint8_t* as) {
    // Stops short of the cartridge window at 0x1000, whose reset vector is read below.
    std::memset(as, 0, 0x100);
    Machine.SwchaInput = 0xFF;
    Machine.SwchbInput = 0x3F;
    Machine.Paddle0Position = 100;
    // SWCHA to TIMINT: the port images and a clear TIMINT.
    static constexpr uint8_t RiotImages[6] = {0xFF, 0x00, 0x3F, 0x00, 0x00, 0x00};
    std::memcpy(as + SWCHA, RiotImages, sizeof RiotImages);
    Machine.Inpt4Input = 0x80;
    Machine.Inpt5Input = 0x80;
    Machine.Tia.VblankOn = 0;
    // Addresses have 13 bits, so a vector of 0xF000 gives PC 0x1000.
    Machine.Cpu.PC = ReadWord(as, ResetVector) & 0x1FFF;
    Machine.Cpu.P &= AllFlagsBut(FlagD);
    Machine.Tia.CollisionWord = 0;
    Machine.Tia.Playfield.ScoreMode = 0;
    Machine.CyclesInLine = 0;
    Machine.FrameCounter = 0;
    Machine.Riot.TimerCount = 0x2D;
    Machine.Riot.TimerTick = Tick1024;
    Machine.Riot.PendingCycles = Machine.Riot.PendingLimit = 0;
    // Must follow the memset, so that the decoded playfield matches the cleared register images.
    DecodePlayfield();
}

void ClearMachineForTesting() {
    Machine = MachineState{};
    std::memset(MemoryBlock, 0, sizeof MemoryBlock);
    DecodePlayfield();
}
