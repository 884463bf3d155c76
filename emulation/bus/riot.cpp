#include "bus/riot.h"

#include <algorithm>

#include "bus/bus.h"
#include "bus/register_addresses.h"
#include "core/machine.h"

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

// A count of single cycles never expires again, but the cycles gathered are counted at least this
// often, so that their sum cannot overflow however long nothing reads the timer or ends a frame.
constexpr int32_t NoExpiryAhead = 1 << 24;

// Interval steps of the running tick handler: log2 of 8, 64 or 1024 cycles; 0 for Tick1. The
// interval games wait on most, 64 cycles, is looked for first.
int32_t IntervalShift(TimerTickHandler tick) {
    if (tick == Tick64) return 6;
    if (tick == Tick1024) return 10;
    if (tick == Tick8) return 3;
    return 0;
}

// How many cycles may be counted at once, whatever their steps: up to the cycle of the next
// expiry of an interval count (the (count + 1)-th interval end, the first at prescale + 1). A
// prescale above its interval, as a timer write leaves it, is first reduced by one step.
int32_t PendingLimitOf(const RiotState& riot) {
    const int32_t shift = IntervalShift(riot.TimerTick);
    if (shift == 0) return NoExpiryAhead;
    const int32_t prescale = riot.TimerPrescale;
    if (prescale > (1 << shift) - 1) return 0;
    return prescale + 1 + (static_cast<int32_t>(riot.TimerCount) << shift);
}

// `cycles` (fewer than PendingLimitOf) at once. An interval count goes down once per interval
// end passed, and its expiry comes that many cycles nearer.
void CountIntervals(RiotState& riot, int32_t cycles, int32_t shift) {
    const int32_t mask = (1 << shift) - 1;
    const int32_t ends = (cycles + mask - riot.TimerPrescale) >> shift;
    riot.TimerCount = static_cast<uint8_t>(riot.TimerCount - ends);
    riot.TimerPrescale = static_cast<int16_t>((riot.TimerPrescale - cycles) & mask);
    riot.PendingLimit -= cycles;
}

// A count of single cycles goes down, wraps once (which expires it) and then stops at 0.
void CountSingleCycles(RiotState& riot, int32_t cycles) {
    int32_t count = riot.TimerCount;
    if (cycles > count && !riot.TimerExpired) {
        count += 256;
        SetExpired();
    }
    riot.TimerCount = static_cast<uint8_t>(std::max(count - cycles, 0));
}

// Writes to SWCHA/SWCHB only refresh the image from the live input; the ports are inputs.
void WriteSwcha(uint8_t) { AddressSpace[SWCHA] = Machine.SwchaInput; }
void WriteSwchb(uint8_t) { AddressSpace[SWCHB] = Machine.SwchbInput; }
void IgnoreWrite(uint8_t) {}

// Index 0-3: TIM1T, TIM8T, TIM64T, T1024T.
template <int Index, int32_t Interval, TimerTickHandler Tick>
void WriteTimer(uint8_t v) {
    SyncTimer(); // TIM1T keeps the prescale as it stands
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
    riot.PendingLimit = PendingLimitOf(riot);
    AddressSpace[TIMINT] = 0x00;
}

constexpr RiotWriteHandler WriteTim1t = WriteTimer<0, 1, Tick1>;
constexpr RiotWriteHandler WriteTim8t = WriteTimer<1, 8, Tick8>;
constexpr RiotWriteHandler WriteTim64t = WriteTimer<2, 64, Tick64>;
constexpr RiotWriteHandler WriteT1024t = WriteTimer<3, 1024, Tick1024>;

uint8_t ReadSwcha() { return AddressSpace[SWCHA]; }
uint8_t ReadSwchb() { return AddressSpace[SWCHB]; }
uint8_t ReadUndefined() { return UndefinedRiotRead; }
uint8_t ReadIntim() {
    SyncTimer();
    return Machine.Riot.TimerCount;
}
uint8_t ReadTimint() {
    SyncTimer();
    const uint8_t v = AddressSpace[TIMINT];
    AddressSpace[TIMINT] = 0x00;
    return v;
}

} // namespace

void SyncTimer() {
    RiotState& riot = Machine.Riot;
    const int32_t cycles = riot.PendingCycles;
    if (cycles == 0) return;
    riot.PendingCycles = 0;
    if (const int32_t shift = IntervalShift(riot.TimerTick); shift != 0)
        CountIntervals(riot, cycles, shift);
    else
        CountSingleCycles(riot, cycles);
}

void AdvanceTimer(uint32_t cycles) {
    SyncTimer();
    cycles &= 0xFF;
    RiotState& riot = Machine.Riot;
    // Looked up again before every call: an expiry inside the loop switches to Tick1.
    riot.TimerTick(static_cast<int32_t>(cycles & 7));
    for (uint32_t n = cycles >> 3; n != 0; --n)
        riot.TimerTick(8);
    riot.PendingLimit = PendingLimitOf(riot);
}

void AdvanceTimerInSteps(uint32_t cycles) {
    Machine.Riot.PendingCycles -= static_cast<int32_t>(cycles & 0xFF);
    AdvanceTimer(cycles);
}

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
