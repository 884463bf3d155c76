// Screenshot names: the cartridge's name without ".bin", the local time to the second, and a
// count for a second name in the same second.
#include <gtest/gtest.h>

#include <string>

#include "frontend/files/screenshot_name.h"

namespace {

TEST(ScreenshotName, TheCartridgesNameAndTheSecond) {
    const LocalTime when{2026, 3, 7, 9, 5, 4};
    const struct {
        const char* Cartridge;
        const char* Stem;
    } cases[] = {
        {"/games/pitfall.bin", "pitfall-20260307-090504"},
        {"pitfall.bin", "pitfall-20260307-090504"},
        {"Game.BIN", "Game-20260307-090504"},
        {"demo.rom", "demo.rom-20260307-090504"},
        {"a.bin.bin", "a.bin-20260307-090504"},
        {".bin", "tenbrook-20260307-090504"}, // nothing is left of the name
        {"", "tenbrook-20260307-090504"},
        {"/games/", "tenbrook-20260307-090504"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenshotStem(c.Cartridge, when), c.Stem) << c.Cartridge;
    EXPECT_EQ(ScreenshotStem("x.bin", {1999, 12, 31, 23, 59, 59}), "x-19991231-235959");
}

TEST(ScreenshotName, TheFirstHasNoCountThenTwoThreeOn) {
    EXPECT_EQ(ScreenshotFileName("kernel-20260307-090504", 1), "kernel-20260307-090504.png");
    EXPECT_EQ(ScreenshotFileName("kernel-20260307-090504", 2), "kernel-20260307-090504-2.png");
    EXPECT_EQ(ScreenshotFileName("kernel-20260307-090504", 1000), "kernel-20260307-090504-1000.png");
}

} // namespace
