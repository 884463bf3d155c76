#include "emulation/bus/riot.h"

#include "emulation/bus/bus.h"
#include "emulation/bus/register_addresses.h"
#include "emulation/core/machine.h"

namespace {

void SetExpired() {
    Machine.Riot.TimerExpired = 1;
    AddressSpace[TIMINT] = 0x80;
}

// One step of an 8-, 64- or 1024-cycle interval; d <= 8 decrements the count at most once.
template <int32_t Mask>
void TickInterval(int32_t d) {
    RiotState& riot = Machine.Riot;
    const int32_t prescale = riot.TimerPrescale - d;
    if (prescale < 0) {
        if (riot.TimerCount == 0) {
            riot.TimerCount = 0xFF;
            riot.TimerTick = Tick1;
            SetExpired();
        } else {
            --riot.TimerCount;
        }
    }
    riot.TimerPrescale = static_cast<int16_t>(prescale & Mask);
}

// Writes to SWCHA/SWCHB only refresh the image from the live input; the ports are inputs.
void WriteSwcha(uint8_t) { AddressSpace[SWCHA] = Machine.SwchaInput; }
void WriteSwchb(uint8_t) { AddressSpace[SWCHB] = Machine.SwchbInput; }
void IgnoreWrite(uint8_t) {}

// Index 0-3: TIM1T, TIM8T, TIM64T, T1024T.
template <int Index, int32_t Interval, TimerTickHandler Tick>
void WriteTimer(uint8_t v) {
    RiotState& riot = Machine.Riot;
    AddressSpace[TIM1T + Index] = v;
    riot.TimerCount = v;
    if constexpr (Interval > 1) {
        // The writing instruction's own cycles are advanced right after it ends, so the
        // prescale stands at Interval - 1 then.
        riot.TimerPrescale =
            static_cast<int16_t>(Machine.Cpu.InstructionCycles + static_cast<uint32_t>(Interval) - 1);
    }
    riot.TimerTick = Tick;
    riot.TimerExpired = 0;
    AddressSpace[TIMINT] = 0x00;
}

constexpr RiotWriteHandler WriteTim1t = WriteTimer<0, 1, Tick1>;
constexpr RiotWriteHandler WriteTim8t = WriteTimer<1, 8, Tick8>;
constexpr RiotWriteHandler WriteTim64t = WriteTimer<2, 64, Tick64>;
constexpr RiotWriteHandler WriteT1024t = WriteTimer<3, 1024, Tick1024>;

uint8_t ReadSwcha() { return AddressSpace[SWCHA]; }
uint8_t ReadSwchb() { return AddressSpace[SWCHB]; }
uint8_t ReadUndefined() { return UndefinedRiotRead; }
uint8_t ReadIntim() { return Machine.Riot.TimerCount; }
uint8_t ReadTimint() {
    const uint8_t v = AddressSpace[TIMINT];
    AddressSpace[TIMINT] = 0x00;
    return v;
}

} // namespace

void Tick8(int32_t d) { TickInterval<0x7>(d); }
void Tick64(int32_t d) { TickInterval<0x3F>(d); }
void Tick1024(int32_t d) { TickInterval<0x3FF>(d); }

void Tick1(int32_t d) {
    RiotState& riot = Machine.Riot;
    if (riot.TimerCount >= d) {
        riot.TimerCount = static_cast<uint8_t>(riot.TimerCount - d);
    } else if (riot.TimerExpired) {
        riot.TimerCount = 0; // a second wrap stops the count
    } else {
        riot.TimerCount = static_cast<uint8_t>(riot.TimerCount - d);
        SetExpired();
    }
}

// Indexed by address & 0x1F: the timer registers answer at 0x284-0x287 and 0x294-0x297 only.
const RiotWriteHandler RiotWriteTable[32] = {
    WriteSwcha, IgnoreWrite, WriteSwchb, IgnoreWrite, WriteTim1t,  WriteTim8t,  WriteTim64t, WriteT1024t,
    WriteSwcha, IgnoreWrite, WriteSwchb, IgnoreWrite, IgnoreWrite, IgnoreWrite, IgnoreWrite, IgnoreWrite,
    WriteSwcha, IgnoreWrite, WriteSwchb, IgnoreWrite, WriteTim1t,  WriteTim8t,  WriteTim64t, WriteT1024t,
    WriteSwcha, IgnoreWrite, WriteSwchb, IgnoreWrite, IgnoreWrite, IgnoreWrite, IgnoreWrite, IgnoreWrite,
};

// Indexed by address & 0x07.
const RiotReadHandler RiotReadTable[8] = {
    ReadSwcha, ReadUndefined, ReadSwchb, ReadUndefined, ReadIntim, ReadTimint, ReadIntim, ReadTimint,
};
