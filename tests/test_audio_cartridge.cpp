#include <gtest/gtest.h>

#include <vector>

#include "test_carts_support.h"

namespace {

// The sound cartridge changes its settings every 128 frames; see cartridges/sound.asm.
class SoundCartridge : public carts_test::CartridgeRun {
protected:
    void SetUp() override {
        CartridgeRun::SetUp();
        Start("sound");
    }

    // Runs frames and returns the samples of the last `keep` of them.
    std::vector<uint8_t> Run(int frames, int keep) {
        std::vector<uint8_t> samples;
        for (int frame = 0; frame < frames; ++frame) {
            Frame();
            if (frame >= frames - keep) samples.insert(samples.end(), LastFrame.Samples.begin(), LastFrame.Samples.end());
        }
        return samples;
    }

    static int RisingEdges(const std::vector<uint8_t>& samples, int channel) {
        int edges = 0;
        for (size_t i = 2 + channel; i < samples.size(); i += 2) edges += samples[i - 2] == 0 && samples[i] != 0;
        return edges;
    }

    // Waveform periods expected in `samples` for a period of `ticks` audio-clock ticks.
    static double Periods(const std::vector<uint8_t>& samples, double ticks) {
        return samples.size() / 2 * (65536.0 / 23010) / ticks;
    }
};

TEST_F(SoundCartridge, PlaysItsScheduledPitchesAndVolumes) {
    const auto first = Run(120, 100); // segment 0: channel 0 square at divider 16, channel 1 off
    EXPECT_NEAR(RisingEdges(first, 0), Periods(first, 2 * 16), 1.5);
    for (size_t i = 0; i < first.size(); i += 2) {
        ASSERT_TRUE(first[i] == 0 || first[i] == 120) << i;
        ASSERT_EQ(first[i + 1], 0) << i;
    }

    // Segment 2 from frame 256: pure tone at divider 5 on the left, square at 32 and AUDV 10 on the right.
    const auto third = Run(380 - 120, 100);
    EXPECT_NEAR(RisingEdges(third, 0), Periods(third, 31 * 5), 1.5);
    EXPECT_NEAR(RisingEdges(third, 1), Periods(third, 2 * 32), 1.5);
    for (size_t i = 1; i < third.size(); i += 2) ASSERT_TRUE(third[i] == 0 || third[i] == 80) << i;
}

} // namespace
