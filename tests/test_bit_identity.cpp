// Every one of our cartridges, run for 300 frames with scripted keys, must produce exactly the
// pictures, sounds and frame statuses recorded here: the guard that keeps speed work from
// changing what the emulation does. A cartridge changed on purpose gets its value re-recorded.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "bench/cartridge_run.h"
#include "core/machine.h"

namespace {

using namespace cartridge_run;

struct RecordedRun {
    const char* Cartridge;
    uint64_t Hash; // FNV-1a 64 of every frame's surface, samples and status, in frame order
};

// For gtest's messages.
void PrintTo(const RecordedRun& run, std::ostream* out) { *out << run.Cartridge; }

constexpr uint32_t Frames = 300;

constexpr RecordedRun RecordedRuns[] = {
    {"kernel", 0xd9bcdd936dd8fb65ull},
    {"game", 0xb63f9dc0a9981425ull},
    {"sound", 0xa2f680ae61b69ef5ull},
    {"playfield", 0x93ed018702f3bd25ull},
    {"objects", 0x4adedeefed095f75ull},
    {"collide", 0xa56d93662ca2162dull},
    // long_bankswitch and long_wsync show only black and stay silent: the same hash.
    {"long_bankswitch", 0xacca372ef8dd4125ull},
    {"long_jam", 0x4c2c268f593050f5ull},
    {"long_novsync", 0x765edae2147815a9ull},
    {"long_rsync", 0x702a06be1e00a53dull},
    {"long_wsync", 0xacca372ef8dd4125ull},
};

HeadlessSurface Surface;

class BitIdentity : public ::testing::TestWithParam<RecordedRun> {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        std::memset(Surface.Pixels, 0, sizeof Surface.Pixels);
    }
};

TEST_P(BitIdentity, PicturesSoundAndStatusesMatchTheRecording) {
    const RecordedRun& run = GetParam();
    Runner runner;
    ASSERT_TRUE(runner.StartCartridge(CartridgePath(TENBROOK_CARTRIDGE_DIR, run.Cartridge))) << run.Cartridge;
    RunningHash hash;
    for (uint32_t frame = 1; frame <= Frames; ++frame) {
        runner.ApplyScriptedKeys(frame);
        const ConsoleFrame output = runner.RunFrameWithSound(Surface);
        hash.Add(Surface.Pixels, sizeof Surface.Pixels);
        hash.Add(output.Samples.data(), output.Samples.size());
        hash.Add(&output.Status, sizeof output.Status);
    }
    char actual[32];
    std::snprintf(actual, sizeof actual, "0x%016" PRIx64, hash.Value);
    EXPECT_EQ(hash.Value, run.Hash) << run.Cartridge << " now hashes to " << actual;
}

INSTANTIATE_TEST_SUITE_P(OurCartridges, BitIdentity, ::testing::ValuesIn(RecordedRuns),
                         [](const auto& info) { return std::string(info.param.Cartridge); });

} // namespace
