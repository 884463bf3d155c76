// Runs one of our assembled cartridges the way the run loop does, into a headless surface.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "emulation/bus/cartridge.h"
#include "emulation/core/host.h"
#include "emulation/core/machine.h"
#include "frontend/surface.h"
#include "test_host_support.h"
#include "emulation/tia/audio/samples.h"
#include "emulation/tia/video/frame.h"

namespace carts_test {

using RecordingHost = MessageRecordingHost;

class CartridgeRun : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        std::memset(surface.Pixels, 0, sizeof surface.Pixels);
    }
    void TearDown() override { SetHost(nullptr); }

    // LoadCartridge, then the run start of the run loop.
    void Start(const char* name) {
        SetHost(&host);
        const std::string path = std::string(TENBROOK_CARTRIDGE_DIR "/") + name + ".bin";
        ASSERT_EQ(LoadCartridge(path.c_str()), 0) << path;
        ASSERT_TRUE(host.Messages.empty());
        StartEmulationRun();
    }
    RunStatus Frame() {
        const RunStatus status = RunFrame(AddressSpace, surface.RowTable);
        GenerateSamples(AddressSpace, SampleBuffer, SamplesPerFrame);
        return status;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    // TIA pixel x of surface row `row`, after checking that both of its surface pixels agree.
    uint8_t Pixel(int row, int x) const {
        EXPECT_EQ(surface.Pixels[row][2 * x], surface.Pixels[row][2 * x + 1]) << row << "," << x;
        return surface.Pixels[row][2 * x];
    }
    // Compares a row with 160 expected colour values and reports the first difference.
    void ExpectRow(int row, const uint8_t (&expected)[160]) const {
        for (int x = 0; x < 160; ++x) {
            if (surface.Pixels[row][2 * x] != expected[x] || surface.Pixels[row][2 * x + 1] != expected[x]) {
                ADD_FAILURE() << "row " << row << " pixel " << x << ": got 0x" << std::hex
                              << int(surface.Pixels[row][2 * x]) << ", expected 0x" << int(expected[x]);
                return;
            }
        }
    }
    void ExpectBlankRow(int row) const {
        uint8_t zeros[160] = {};
        ExpectRow(row, zeros);
    }

    RecordingHost host;
    static inline HeadlessSurface surface;
};

} // namespace carts_test
