/*
 * Tests the RIOT's address decoding, its two input ports and its interval timer. Registers are
 * written through BusWrite, time passes with AdvanceTimer, and results are read back through the
 * bus or straight from Machine.Riot. A timer write seeds the prescale with the length of the
 * writing instruction, so InstructionCycles must be set before the write and the same cycles
 * advanced after it. The last test plays random programs with cycles counted at once and with
 * cycles gathered, and wants equal results. The machine is global, so the fixture clears it before
 * each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "bus/bus.h"
#include "bus/register_addresses.h"
#include "bus/riot.h"
#include "core/machine.h"

namespace {

class Riot : public ::testing::Test {
protected:
    void SetUp() override { ClearMachineForTesting(); }

    // A timer write by an instruction of `cycles` cycles, followed by its own advance.
    static void StoreTimer(uint32_t address, uint8_t value, uint32_t cycles) {
        // The longer intervals seed the prescale with InstructionCycles + interval - 1, so
        // advancing by the same cycles leaves interval - 1. For TIM8T and 4 cycles: 4 + 8 - 1 =
        // 11, less 4 is 7, and the count first falls on the eighth cycle after the store.
        Machine.Cpu.InstructionCycles = cycles;
        BusWrite(address, value);
        AdvanceTimer(cycles);
    }
    static uint8_t Intim() { return BusRead(0x284); }
    // A read of TIMINT clears it, so a second call gives 0x00; tests that must leave it set look
    // at AddressSpace[TIMINT] instead.
    static uint8_t Timint() { return BusRead(0x285); }
};

std::vector<uint8_t> Snapshot() { return {MemoryBlock, MemoryBlock + MemoryBlockSize}; }

// Gives a handler a number small enough for a Seen. -1, for a handler outside the four, becomes
// 255 as a byte and so still differs from 0 to 3.
int IndexOfTick(TimerTickHandler tick) {
    const TimerTickHandler ticks[] = {Tick1, Tick8, Tick64, Tick1024};
    for (int i = 0; i < 4; ++i)
        if (ticks[i] == tick) return i;
    return -1;
}

std::vector<int32_t> TickCalls;
void RecordingTick(int32_t d) { TickCalls.push_back(d); }

TEST_F(Riot, ReadsByAddressAnd7) {
    AddressSpace[SWCHA] = 0x5A;
    AddressSpace[SWCHB] = 0x3B;
    AddressSpace[SWACNT] = AddressSpace[SWBCNT] = 0xEE;
    Machine.Riot.TimerCount = 0x44;
    struct Case { uint32_t address; uint8_t value; };
    // The low three bits alone choose the register: 0x0EDA & 7 is 2, SWCHB, and 0x2BB & 7 is 3,
    // undefined. Registers 5 and 7, where a read clears TIMINT, are left to the timer tests.
    for (auto [address, value] : std::array<Case, 10>{{{0x280, 0x5A}, {0x281, UndefinedRiotRead},
                                                      {0x282, 0x3B}, {0x283, UndefinedRiotRead},
                                                      {0x284, 0x44}, {0x286, 0x44}, {0x2A4, 0x44},
                                                      {0x398, 0x5A}, {0x0EDA, 0x3B}, {0x2BB, UndefinedRiotRead}}})
        EXPECT_EQ(BusRead(address), value) << std::hex << address;
}

TEST_F(Riot, PortWritesRefreshTheImageFromTheLiveInput) {
    Machine.SwchaInput = 0x5A;
    Machine.SwchbInput = 0x36;
    for (uint32_t address : {0x280u, 0x288u, 0x290u, 0x298u}) {
        // Starts from a stale image: the read gives 0x5A only if the write brought in SwchaInput,
        // and the written 0x00 must not appear.
        AddressSpace[SWCHA] = 0xFF;
        BusWrite(address, 0x00);
        EXPECT_EQ(BusRead(0x280), 0x5A) << std::hex << address;
    }
    for (uint32_t address : {0x282u, 0x28Au, 0x292u, 0x29Au}) {
        AddressSpace[SWCHB] = 0x3F;
        BusWrite(address, 0xFF);
        EXPECT_EQ(BusRead(0x282), 0x36) << std::hex << address;
    }
}

TEST_F(Riot, WritesThatDoNothing) {
    Machine.SwchaInput = 0x11;
    Machine.SwchbInput = 0x22;
    Machine.Riot.TimerCount = 0x40;
    Machine.Riot.TimerPrescale = 9;
    Machine.Cpu.InstructionCycles = 4;
    const auto before = Snapshot();
    for (uint32_t address : {0x281u, 0x283u, 0x289u, 0x28Bu, 0x28Cu, 0x28Du, 0x28Eu, 0x28Fu,
                             0x299u, 0x29Bu, 0x29Cu, 0x29Du, 0x29Eu, 0x29Fu})
        BusWrite(address, 0x01);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Machine.Riot.TimerCount, 0x40);
    EXPECT_EQ(Machine.Riot.TimerPrescale, 9);
    EXPECT_EQ(Machine.Riot.TimerTick, Tick1024);
}

TEST_F(Riot, TimerWritesAtBothAddressesOfEachInterval) {
    struct Case { uint32_t address; uint32_t image; TimerTickHandler tick; int16_t prescale; };
    // InstructionCycles 5: the prescale is seeded with 5 + interval - 1; TIM1T leaves it alone.
    for (auto c : std::array<Case, 8>{{{0x284, 0x294, Tick1, 0x77}, {0x294, 0x294, Tick1, 0x77},
                                       {0x285, 0x295, Tick8, 12}, {0x295, 0x295, Tick8, 12},
                                       {0x286, 0x296, Tick64, 68}, {0x296, 0x296, Tick64, 68},
                                       {0x287, 0x297, Tick1024, 1028}, {0x297, 0x297, Tick1024, 1028}}}) {
        SCOPED_TRACE(c.address);
        ClearMachineForTesting();
        Machine.Riot.TimerPrescale = 0x77;
        Machine.Riot.TimerExpired = 1;
        AddressSpace[TIMINT] = 0x80;
        Machine.Cpu.InstructionCycles = 5;
        BusWrite(c.address, 0x33);
        EXPECT_EQ(Machine.Riot.TimerCount, 0x33);
        EXPECT_EQ(AddressSpace[c.image], 0x33);
        EXPECT_EQ(Machine.Riot.TimerTick, c.tick);
        // No advance has run yet, so the prescale still includes the instruction's 5 cycles: 5 +
        // 64 - 1 = 68 for TIM64T.
        EXPECT_EQ(Machine.Riot.TimerPrescale, c.prescale);
        EXPECT_EQ(Machine.Riot.TimerExpired, 0);
        EXPECT_EQ(Timint(), 0x00);
    }
}

// Stepping one cycle at a time: the count holds each value for exactly one interval after
// the writing instruction, then expires to 0xFF, falls one per cycle and stops at 0.
TEST_F(Riot, IntervalCountsToTheCycle) {
    struct Case { uint32_t address; int interval; };
    for (auto [address, interval] : std::array<Case, 3>{{{0x295, 8}, {0x296, 64}, {0x297, 1024}}}) {
        SCOPED_TRACE(interval);
        ClearMachineForTesting();
        StoreTimer(address, 2, 4);
        // Three intervals take the stored 2 through 1 and 0 to the expiry. With interval 8, cycles
        // 1 to 7 show 2, 8 to 15 show 1, 16 to 23 show 0, and cycle 24 gives 0xFF.
        for (int t = 1; t <= 3 * interval; ++t) {
            AdvanceTimer(1);
            const uint8_t expected = t < 3 * interval ? static_cast<uint8_t>(2 - t / interval) : 0xFF;
            ASSERT_EQ(Intim(), expected) << "cycle " << t;
            ASSERT_EQ(AddressSpace[TIMINT], t < 3 * interval ? 0x00 : 0x80) << "cycle " << t;
        }
        AdvanceTimer(100);
        EXPECT_EQ(Intim(), 0xFF - 100);
        AdvanceTimer(200);
        EXPECT_EQ(Intim(), 0x00);
        AdvanceTimer(255);
        EXPECT_EQ(Intim(), 0x00);
    }
}

TEST_F(Riot, Tim64tZeroExpiresAtTheEndOfTheInstructionCompleting64Cycles) {
    StoreTimer(0x296, 0x00, 4);
    for (int i = 0; i < 21; ++i) { // 21 three-cycle instructions: 63 cycles
        AdvanceTimer(3);
        ASSERT_EQ(Intim(), 0x00) << i;
    }
    AdvanceTimer(5); // completes the 64th cycle and two more
    // Exactly 0xFF: cycles of the expiring step that lie past the 64th are not taken off the
    // count. The fall of one per cycle starts with the next step, 0xFF - 2 = 0xFD.
    EXPECT_EQ(Intim(), 0xFF);
    EXPECT_EQ(Machine.Riot.TimerTick, Tick1);
    AdvanceTimer(2);
    EXPECT_EQ(Intim(), 0xFD);
    // TIMINT reads 0x80 once; INTIM reads never clear it.
    EXPECT_EQ(BusRead(0x286), 0xFD);
    EXPECT_EQ(AddressSpace[TIMINT], 0x80);
    EXPECT_EQ(BusRead(0x287), 0x80);
    EXPECT_EQ(Timint(), 0x00);
    EXPECT_EQ(Machine.Riot.TimerExpired, 1);
}

TEST_F(Riot, TimerWriteLeavesTheExpiredState) {
    StoreTimer(0x295, 0x00, 4);
    // 255 is 7 + 31 * 8. The 7 use up the prescale, the first 8 expires the count to 0xFF, and the
    // thirty after it leave 255 - 240 = 15. The next 255 cycles run past 0 and stop the count.
    AdvanceTimer(255);
    AdvanceTimer(255);
    ASSERT_EQ(Intim(), 0x00); // stopped
    StoreTimer(0x295, 0x01, 4);
    EXPECT_EQ(AddressSpace[TIMINT], 0x00);
    EXPECT_EQ(Machine.Riot.TimerExpired, 0);
    AdvanceTimer(8);
    EXPECT_EQ(Intim(), 0x00);
    AdvanceTimer(8);
    EXPECT_EQ(Intim(), 0xFF);
}

TEST_F(Riot, AdvanceTimerSplitsIntoTheRestAndEightCycleSteps) {
    // AdvanceTimer calls whatever handler TimerTick holds, so the recorder sees each step. The
    // rest goes first: 76 % 8 = 4, then nine steps of 8.
    Machine.Riot.TimerTick = RecordingTick;
    TickCalls.clear();
    AdvanceTimer(76);
    EXPECT_EQ(TickCalls, (std::vector<int32_t>{4, 8, 8, 8, 8, 8, 8, 8, 8, 8}));
    TickCalls.clear();
    AdvanceTimer(7);
    EXPECT_EQ(TickCalls, (std::vector<int32_t>{7}));
}

TEST_F(Riot, SeventySixCyclesInTheEightCycleIntervalFallByNineOrTen) {
    for (int16_t prescale = 0; prescale < 8; ++prescale) {
        Machine.Riot.TimerTick = Tick8;
        Machine.Riot.TimerCount = 100;
        Machine.Riot.TimerPrescale = prescale;
        AdvanceTimer(76);
        // The count falls each time the prescale drops below 0 and gets 8 added. From 3, 3 - 76 =
        // -73 takes ten additions to reach 7, so 100 becomes 90; from 4, -72 takes nine and leaves
        // 0, so it becomes 91.
        EXPECT_EQ(Machine.Riot.TimerCount, prescale < 4 ? 90 : 91) << prescale;
        EXPECT_EQ(Machine.Riot.TimerPrescale, ((prescale - 76) % 8 + 8) % 8);
    }
}

TEST_F(Riot, ExpiryInsideOneAdvanceSendsTheRemainingStepsToTick1) {
    Machine.Riot.TimerTick = Tick8;
    Machine.Riot.TimerCount = 0;
    Machine.Riot.TimerPrescale = 0;
    AdvanceTimer(20); // d = 4 expires; the two steps of 8 then count one per cycle
    EXPECT_EQ(Machine.Riot.TimerCount, 0xFF - 16);
    EXPECT_EQ(Machine.Riot.TimerPrescale, 4);
}

// With TimerExpired already 1, a count that would pass 0 stops there instead of wrapping: here 5
// is used up by the first step of 8.
TEST_F(Riot, StoppedCountStaysAtZero) {
    Machine.Riot.TimerTick = Tick1;
    Machine.Riot.TimerExpired = 1;
    Machine.Riot.TimerCount = 5;
    AdvanceTimer(200);
    EXPECT_EQ(Machine.Riot.TimerCount, 0);
    AdvanceTimer(3);
    EXPECT_EQ(Machine.Riot.TimerCount, 0);
    EXPECT_EQ(AddressSpace[TIMINT], 0x00); // no new TIMINT
}

TEST_F(Riot, Tim1tWrapsOnceThenStops) {
    Machine.Riot.TimerPrescale = 0x1234;
    StoreTimer(0x294, 3, 2); // the store's own 2 cycles: 1
    EXPECT_EQ(Intim(), 1);
    EXPECT_EQ(Machine.Riot.TimerPrescale, 0x1234);
    AdvanceTimer(3); // the first wrap goes on from the wrapped value
    EXPECT_EQ(Intim(), 0xFE);
    EXPECT_EQ(Timint(), 0x80);
    EXPECT_EQ(Timint(), 0x00);
    AdvanceTimer(250);
    EXPECT_EQ(Intim(), 4);
    // Taken as steps of 2 and 8: 4 falls to 2, then the 8 would pass 0 a second time. That sets no
    // new TIMINT.
    AdvanceTimer(10); // the second wrap stops the count
    EXPECT_EQ(Intim(), 0);
    EXPECT_EQ(Timint(), 0x00);
}

TEST_F(Riot, AfterResetTheCountFallsEvery1024CyclesFromTheLeftOverPrescale) {
    for (int16_t leftOver : {int16_t{0}, int16_t{500}}) {
        SCOPED_TRACE(leftOver);
        ClearMachineForTesting();
        Machine.Riot.TimerTick = Tick8; // whatever the previous game left
        // The reset brings back the 1024-cycle interval but keeps the prescale. From 500, cycles 1
        // to 500 show 0x2D, cycle 501 takes the prescale to -1 and the count to 0x2C, and 1024
        // cycles later, at 1525, it is 0x2B.
        Machine.Riot.TimerPrescale = leftOver;
        ResetMachine(AddressSpace);
        EXPECT_EQ(Intim(), 0x2D);
        for (int t = 1; t <= leftOver + 1 + 1024; ++t) {
            AdvanceTimer(1);
            const uint8_t expected = t <= leftOver ? 0x2D : t <= leftOver + 1024 ? 0x2C : 0x2B;
            ASSERT_EQ(Intim(), expected) << "cycle " << t;
        }
    }
}

// The processor's loop gathers the cycles (CountTimerCycles) and the count catches up at reads,
// writes and frame ends: every read must give what counting each instruction at once gives,
// through expiries in every interval, the wrap of TIM1T and the stop after it. Random programs of
// instruction lengths, timer writes (by instructions of 4 to 6 cycles, leaving the prescale above
// its interval) and reads of INTIM and TIMINT, run both ways from the same start.
TEST_F(Riot, GatheredCyclesReadAsCountedOnes) {
    struct Step {
        uint8_t Cycles;
        int8_t Write; // -1, or the timer register 0-3 (TIM1T to T1024T)
        uint8_t Value;
        bool ReadIntim, ReadTimint;
    };
    struct Seen {
        uint8_t Intim, Timint;
        bool operator==(const Seen&) const = default;
    };
    // Plays a program from a freshly reset machine and returns what its reads saw. Within a step
    // the write comes first, then the reads, then the cycles, so a read sees the time up to the
    // step before.
    const auto run = [](const std::vector<Step>& program, bool gathered) {
        ClearMachineForTesting();
        ResetMachine(AddressSpace);
        std::vector<Seen> seen;
        for (const Step& step : program) {
            Machine.Cpu.InstructionCycles = step.Cycles;
            if (step.Write >= 0) BusWrite(0x294u + static_cast<uint32_t>(step.Write), step.Value);
            Seen s{};
            if (step.ReadIntim) s.Intim = BusRead(0x284);
            if (step.ReadTimint) s.Timint = BusRead(0x285);
            seen.push_back(s);
            if (gathered)
                CountTimerCycles(step.Cycles);
            else
                AdvanceTimer(step.Cycles);
        }
        // Brings cycles still gathered into the count, so that the final timer state can be
        // compared too. The two entries that follow reuse Seen's bytes for that state, the
        // prescale by its low byte.
        SyncTimer();
        const RiotState& riot = Machine.Riot;
        seen.push_back({riot.TimerCount, static_cast<uint8_t>(riot.TimerPrescale)});
        seen.push_back({riot.TimerExpired, static_cast<uint8_t>(IndexOfTick(riot.TimerTick))});
        return seen;
    };
    // The seed is fixed and runs on from program to program, so a failure repeats. The shift drops
    // the generator's low bits, which repeat after short periods.
    uint32_t seed = 2600;
    const auto below = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int c = 0; c < 300; ++c) {
        std::vector<Step> program;
        for (int i = 0; i < 3000; ++i) {
            Step step{static_cast<uint8_t>(2 + below(6)), -1, 0, below(8) == 0, below(16) == 0};
            if (below(100) == 0) step.Cycles = static_cast<uint8_t>(below(77)); // a WSYNC's sleep
            if (below(150) == 0) {
                step.Write = static_cast<int8_t>(below(4));
                step.Value = static_cast<uint8_t>(below(3) == 0 ? below(4) : below(256));
                step.Cycles = static_cast<uint8_t>(4 + below(3));
            }
            program.push_back(step);
        }
        ASSERT_EQ(run(program, true), run(program, false)) << "program " << c;
    }
}

} // namespace
