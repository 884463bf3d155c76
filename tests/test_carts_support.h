// Runs one of our assembled cartridges through the console, as the headless runner and the
// player do, into a headless surface: the fixture of every test that plays a cartridge.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bench/cartridge_run.h"
#include "tenbrook/console.h"
#include "core/machine.h"
#include "frontend/display/surface.h"

namespace carts_test {

class CartridgeRun : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        std::memset(surface.Pixels, 0, sizeof surface.Pixels);
    }

    // The console's load and run start, with the inputs of a console just reset.
    void Start(const char* name) {
        const std::string path = cartridge_run::CartridgePath(TENBROOK_CARTRIDGE_DIR, name);
        ASSERT_TRUE(Run.StartCartridge(path)) << path;
    }
    // The keys of the test's run.
    void ApplyKeyDown(int virtualKey) { Run.ApplyKeyDown(virtualKey); }
    void ApplyKeyUp(int virtualKey) { Run.ApplyKeyUp(virtualKey); }
    // One console frame with the inputs the keys make now; its line count and sound stay in
    // LastFrame until the next.
    RunStatus Frame() {
        LastFrame = Run.RunFrameWithSound(surface);
        return LastFrame.Status;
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

    cartridge_run::Runner Run;
    ConsoleFrame LastFrame;
    static inline HeadlessSurface surface;
};

} // namespace carts_test
