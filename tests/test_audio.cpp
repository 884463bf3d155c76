/*
 * Drives the two tone channels through the TIA's write handlers, advances them a tick at a time or
 * through GenerateSamples, and checks the levels, counters and sample bytes left behind. The state
 * is global (Machine, AddressSpace and SampleBuffer), so the fixture clears the machine before
 * each test, and a test that loops over waveforms clears it again for each one. Where a test needs
 * both, InitAudio comes before SetChannel, because it zeroes the volumes that SetChannel has set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "bus/bus.h"
#include "bus/register_addresses.h"
#include "core/machine.h"
#include "tia/audio/samples.h"
#include "tia/audio/tone.h"

namespace {

class Audio : public ::testing::Test {
protected:
    void SetUp() override { ClearMachineForTesting(); }

    // Sets channel c through the TIA's register handlers.
    static void SetChannel(int c, uint8_t audc, uint8_t audf, uint8_t audv) {
        TiaWriteTable[AUDF0 + c](audf);
        TiaWriteTable[AUDC0 + c](audc);
        TiaWriteTable[AUDV0 + c](audv);
    }

    // One tick of the audio clock for channel c of the machine's AddressSpace.
    static void TickChannel(int c) {
        // The channel is a template argument, so a run-time c must pick one of two instances; any
        // c but 0 ticks channel 1.
        if (c == 0) TickChannelIn<0>(AddressSpace);
        else TickChannelIn<1>(AddressSpace);
    }

    // Steps a counter of its own from 0, so the machine's counters stay untouched, and writes one
    // character per step.
    static std::string Bits(unsigned (*step)(uint16_t&), int count) {
        uint16_t counter = 0;
        std::string bits;
        for (int i = 0; i < count; ++i) bits += step(counter) ? '1' : '0';
        return bits;
    }
};

TEST_F(Audio, PolynomialCountersProduceTheirSequencesFromZero) {
    const std::string poly4 = "000011101100101";
    const std::string poly5 = "0000011100100010101111011010011";
    EXPECT_EQ(Bits(StepPoly4, 30), poly4 + poly4);
    EXPECT_EQ(Bits(StepPoly5, 62), poly5 + poly5);

    // Each step shifts right and the new bit enters at bit 4: 1, 1, 1, 0, 0 turn 0 into 0x07. The
    // bit that leaves is the output, so the sequence opens with five zeros and goes on with 0x07's
    // own bits, 11100.
    uint16_t counter = 0;
    for (uint16_t state : {0x10, 0x18, 0x1C, 0x0E, 0x07}) {
        StepPoly5(counter);
        EXPECT_EQ(counter, state);
    }
}

// An n-bit counter has 2^n states and must pass through all but the all-ones one: 15 of 16 for
// Poly4. The ASSERT_LE also catches a bit set above the counter's width.
TEST_F(Audio, PolynomialCountersHaveFullPeriodsAndNeverReachAllOnes) {
    struct Case { unsigned (*step)(uint16_t&); uint16_t ones; int period; };
    for (auto [step, ones, period] : {Case{StepPoly4, 0xF, 15}, {StepPoly5, 0x1F, 31}, {StepPoly9, 0x1FF, 511}}) {
        uint16_t counter = 0;
        int length = 0;
        do {
            step(counter);
            ++length;
            ASSERT_NE(counter, ones);
            // The bound on length ends the loop at period + 1 if the counter never returns to 0,
            // so the test fails instead of hanging.
            ASSERT_LE(counter, ones);
        } while (counter != 0 && length <= period);
        EXPECT_EQ(length, period) << ones;
    }
}

TEST_F(Audio, SquareAtDividerOneAlternatesAndKeepsItsOldVolumeUntilItFalls) {
    SetChannel(0, 4, 0, 15);
    ASSERT_EQ(Machine.Audio.Channel[0].ToneDivider, 1);
    std::array<uint8_t, 6> levels{};
    for (auto& level : levels) {
        TickChannel(0);
        level = Machine.Audio.Channel[0].ToneLevel;
    }
    // The level is the volume times 8: 15 gives 120, and 5 gives 40 below.
    EXPECT_EQ(levels, (std::array<uint8_t, 6>{120, 0, 120, 0, 120, 0}));

    TickChannel(0); // high at 120
    // Written while the wave is high: the next step falls to 0 as before, and the new volume is
    // first heard on the rise after it.
    SetChannel(0, 4, 0, 5);
    TickChannel(0);
    EXPECT_EQ(Machine.Audio.Channel[0].ToneLevel, 0);
    TickChannel(0);
    EXPECT_EQ(Machine.Audio.Channel[0].ToneLevel, 40);
}

TEST_F(Audio, ChannelStepsOncePerDividerTicks) {
    struct Case { uint8_t audc, audf, divider; };
    // The divider is AUDF + 1, times 3 for AUDC 12 and 15: 12 with 31 gives 3 * 32 = 96.
    for (auto [audc, audf, divider] : {Case{12, 31, 96}, {6, 31, 32}, {4, 1, 2}, {15, 0, 3}}) {
        ClearMachineForTesting();
        SetChannel(1, audc, audf, 15);
        EXPECT_EQ(Machine.Audio.Channel[1].ToneDivider, divider);
        int steps = 0;
        // 960 is a multiple of all four dividers, so the expected counts are whole: 10, 30, 480
        // and 320.
        for (int tick = 0; tick < 960; ++tick) {
            TickChannel(1);
            if (Machine.Audio.Channel[1].ToneCounter == divider) ++steps; // reloaded: a step ran
        }
        EXPECT_EQ(steps, 960 / divider) << int{audc}; // the first tick steps at once
    }
}

TEST_F(Audio, Audc0And11HoldTheVolumeButOnly11AdvancesPoly5) {
    SetChannel(0, 0, 0, 15);
    SetChannel(1, 11, 0, 15);
    for (int i = 0; i < 5; ++i) {
        TickChannel(0);
        TickChannel(1);
        EXPECT_EQ(Machine.Audio.Channel[0].ToneLevel, 120);
        EXPECT_EQ(Machine.Audio.Channel[1].ToneLevel, 120);
    }
    EXPECT_EQ(Machine.Audio.Channel[0].Poly5, 0);
    EXPECT_EQ(Machine.Audio.Channel[1].Poly5, 0x07); // five steps from 0
}

TEST_F(Audio, VolumeZeroSilencesEveryWaveform) {
    for (uint8_t audc = 0; audc < 16; ++audc) {
        ClearMachineForTesting();
        SetChannel(0, audc, 0, 0);
        Machine.Audio.Channel[0].ToneLevel = 120; // left over: kept until a step sets the level
        // These ticks go unchecked, to let the leftover level give way to one set by a step.
        for (int tick = 0; tick < 62; ++tick) TickChannel(0);
        for (int tick = 0; tick < 2000; ++tick) {
            TickChannel(0);
            ASSERT_EQ(Machine.Audio.Channel[0].ToneLevel, 0) << "AUDC " << int{audc};
        }
    }
}

TEST_F(Audio, EachTableRowWorksOnItsOwnChannelOnly) {
    for (int c = 0; c < 2; ++c) {
        for (uint8_t audc = 0; audc < 16; ++audc) {
            ClearMachineForTesting();
            SetChannel(c, audc, 0, 15);
            // For a counter stepped on every tick, 601 is 1 past a multiple of 15, 12 past one of
            // 31 and 90 past one of 511.
            for (int tick = 0; tick < 601; ++tick) TickChannel(c); // no counter back at 0
            const ToneChannel& other = Machine.Audio.Channel[1 - c];
            const ToneChannel& own = Machine.Audio.Channel[c];
            EXPECT_EQ(other.ToneLevel + other.Poly4 + other.Poly5 + other.Poly9, 0) << c << " " << int{audc};
            EXPECT_EQ(other.ToneCounter, 0);
            // AUDC 11 counts as using a polynomial although its level is constant, since it still
            // advances Poly5.
            const bool usesPoly = audc != 0 && audc != 4 && audc != 5 && audc != 12 && audc != 13;
            if (usesPoly) {
                EXPECT_NE(own.Poly4 + own.Poly5 + own.Poly9, 0) << c << " " << int{audc};
            }
        }
    }
}

TEST_F(Audio, PureToneIsHighFor18OfEvery31Steps) {
    for (uint8_t audc : {6, 10, 14}) {
        ClearMachineForTesting();
        SetChannel(0, audc, 0, 15);
        // Must follow SetChannel, whose writes set the divider; AUDC 14 would otherwise step only
        // on every third tick.
        Machine.Audio.Channel[0].ToneDivider = 1; // one step per tick, also for AUDC 14
        // One period is dropped first, so the comparison does not depend on the cleared start.
        for (int tick = 0; tick < 31; ++tick) TickChannel(0);
        std::string wave;
        for (int tick = 0; tick < 62; ++tick) {
            TickChannel(0);
            wave += Machine.Audio.Channel[0].ToneLevel ? '1' : '0';
        }
        EXPECT_EQ(wave.substr(0, 31), wave.substr(31)) << int{audc};
        EXPECT_EQ(std::count(wave.begin(), wave.begin() + 31, '1'), 18) << int{audc};
    }
}

TEST_F(Audio, SwitchingFrom9To8AndBackContinuesPoly5WhereItStopped) {
    SetChannel(0, 9, 0, 15);
    std::string heard;
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            TickChannel(0);
            heard += Machine.Audio.Channel[0].ToneLevel ? '1' : '0';
        }
    };
    run(7);
    const uint16_t poly5 = Machine.Audio.Channel[0].Poly5;
    // Only AUDC changes, so pitch and volume carry on; AUDC 8 takes its noise from Poly9 and must
    // leave Poly5 alone.
    TiaWriteTable[AUDC0](8);
    run(20);
    EXPECT_EQ(Machine.Audio.Channel[0].Poly5, poly5);
    EXPECT_NE(Machine.Audio.Channel[0].Poly9, 0);
    TiaWriteTable[AUDC0](9);
    run(24);
    // Leaving out the 20 noise ticks, 7 + 24 = 31 levels remain: exactly one Poly5 period, without
    // a gap.
    EXPECT_EQ(heard.substr(0, 7) + heard.substr(27), Bits(StepPoly5, 31));
}

TEST_F(Audio, InitAudioSetsThePhaseStep) {
    struct Case { uint16_t clock, rate, step; };
    // The step is rate * 65536 / clock, rounded down and held to 16 bits: 11025 * 65536 / 31400 =
    // 23010.6 gives 23010, while equal rates would need 65536 and get 0xFFFF.
    for (auto [clock, rate, step] : {Case{31400, 11025, 23010}, {11025, 31400, 0xFFFF}, {11025, 11025, 0xFFFF}}) {
        InitAudio(clock, rate);
        EXPECT_EQ(Machine.Audio.SampleStep, step) << clock << "/" << rate;
    }
}

TEST_F(Audio, InitAudioClearsCountersAndVolumesButKeepsDividerAndLevel) {
    for (ToneChannel& ch : Machine.Audio.Channel)
        ch = ToneChannel{.ToneDivider = 9, .ToneCounter = 5, .ToneVolume = 64, .ToneLevel = 64,
                         .Poly4 = 3, .Poly5 = 4, .Poly9 = 5};
    Machine.Audio.SampleAccumulator = 1234;
    InitAudio(AudioClockHz, OutputSampleRate);
    for (const ToneChannel& ch : Machine.Audio.Channel) {
        EXPECT_EQ(ch.ToneCounter + ch.ToneVolume + ch.Poly4 + ch.Poly5 + ch.Poly9, 0);
        EXPECT_EQ(ch.ToneDivider, 9);
        EXPECT_EQ(ch.ToneLevel, 64);
    }
    EXPECT_EQ(Machine.Audio.SampleAccumulator, 0);
}

TEST_F(Audio, FirstSampleIsTakenAfterTheThirdTick) {
    InitAudio(AudioClockHz, OutputSampleRate);
    SetChannel(0, 11, 0, 15); // steps Poly5 on every tick
    uint8_t sample[2];
    GenerateSamples(AddressSpace, sample, 1);
    EXPECT_EQ(Machine.Audio.Channel[0].Poly5, 0x1C); // three steps from 0
    // Each tick adds 23010, and a sample is due when the sum passes 65536: 23010, 46020, then
    // 69030, which leaves 3494.
    EXPECT_EQ(Machine.Audio.SampleAccumulator, 3 * 23010 - 65536);
}

TEST_F(Audio, SilentChannelsGiveAnAllZeroFrameEvenWithLevelsLeftOver) {
    // As a new run starts: images cleared, levels and dividers left by the previous game.
    for (ToneChannel& ch : Machine.Audio.Channel) ch.ToneLevel = 120, ch.ToneDivider = 7;
    // Zeroes the tone counters, so the first tick steps despite the divider of 7 and replaces the
    // old 120 before the first sample is taken.
    InitAudio(AudioClockHz, OutputSampleRate);
    // A non-zero fill, so that a byte left unwritten fails the check too.
    std::memset(SampleBuffer, 0xAA, sizeof SampleBuffer);
    GenerateSamples(AddressSpace, SampleBuffer, SamplesPerFrame);
    for (int i = 0; i < SampleBufferBytes; ++i) ASSERT_EQ(SampleBuffer[i], 0) << i;
}

TEST_F(Audio, HeldChannelZeroGivesLeft120AndRightSilence) {
    InitAudio(AudioClockHz, OutputSampleRate);
    SetChannel(0, 0, 0, 15);
    GenerateSamples(AddressSpace, SampleBuffer, SamplesPerFrame);
    // Samples are interleaved pairs: channel 0 in the even bytes, channel 1 in the odd ones.
    for (int i = 0; i < SampleBufferBytes; i += 2) {
        ASSERT_EQ(SampleBuffer[i], 120) << i;
        ASSERT_EQ(SampleBuffer[i + 1], 0) << i;
    }
}

TEST_F(Audio, StreamCarriesOverBetweenCalls) {
    auto start = [] {
        ClearMachineForTesting();
        InitAudio(AudioClockHz, OutputSampleRate);
        SetChannel(0, 8, 2, 15); // noise
        SetChannel(1, 7, 1, 10);
    };
    uint8_t whole[SampleBufferBytes], halves[SampleBufferBytes];
    start();
    GenerateSamples(AddressSpace, whole, SamplesPerFrame);
    start();
    GenerateSamples(AddressSpace, halves, 100);
    // 100 samples fill 200 bytes. The accumulator and the channels' counters must survive the
    // first call, or the second half would differ.
    GenerateSamples(AddressSpace, halves + 200, SamplesPerFrame - 100);
    EXPECT_EQ(std::memcmp(whole, halves, sizeof whole), 0);
    // Guards against two silent buffers comparing equal. Only channel 0 can give 120, as channel 1
    // at volume 10 reaches 80.
    EXPECT_NE(std::count(whole, whole + SampleBufferBytes, uint8_t{120}), 0);
}

TEST_F(Audio, UninitialisedStreamGivesSilenceInsteadOfHanging) {
    SetChannel(0, 0, 0, 15);
    // Raises the level to 120, so the silence below cannot come from a quiet channel. With a step
    // of 0 the accumulator would never pass 65536, and waiting for a sample would never end.
    TickChannel(0);
    std::memset(SampleBuffer, 0xAA, sizeof SampleBuffer);
    GenerateSamples(AddressSpace, SampleBuffer, SamplesPerFrame); // SampleStep still 0
    for (int i = 0; i < SampleBufferBytes; ++i) ASSERT_EQ(SampleBuffer[i], 0) << i;
}

} // namespace
