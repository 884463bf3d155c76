// Replays the fuzz targets' hand-made seeds and every committed crash input in the normal and the
// sanitizer build, so a fixed finding stays fixed without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string_view>
#include <vector>

#include "core/machine.h"
#include "tests/fuzz/harness.h"
#include "tests/fuzz/netplay_harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path FuzzDir = fs::path(__FILE__).parent_path() / "fuzz";

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using Body = const char* (*)(const uint8_t*, std::size_t);

// Runs every file directly in the given folders; a missing folder holds no inputs.
void ReplayFolders(Body body, std::initializer_list<const char*> folders) {
    for (const char* folder : folders) {
        const fs::path dir = FuzzDir / folder;
        if (!fs::is_directory(dir)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            const std::vector<uint8_t> input = ReadAll(entry.path());
            const char* violation = body(input.data(), input.size());
            EXPECT_EQ(violation, nullptr) << violation;
        }
    }
}

class FuzzReplay : public ::testing::Test {
protected:
    void SetUp() override { Console::Clear(); }
};

TEST_F(FuzzReplay, LoadInputsAreHandledSoundly) {
    ReplayFolders(fuzz::RunLoadInput, {"corpus/load", "regressions/load"});
}

TEST_F(FuzzReplay, RunInputsKeepTheMachineInBounds) {
    ReplayFolders(fuzz::RunImageInput, {"corpus/run", "regressions/run"});
}

TEST_F(FuzzReplay, NetplayPacketsAreReadSoundly) {
    ReplayFolders(fuzz::RunPacketInput, {"corpus/netplay", "regressions/netplay"});
}

// The committed seeds start the fuzzers at every scheme the loader chooses by size and byte sum,
// at a refused 12 KB image, and (an input of at most one byte) at the files it cannot open.
TEST_F(FuzzReplay, TheCommittedSeedsReachEverySchemeAndTheOpenFailure) {
    for (const char* folder : {"corpus/load", "corpus/run"}) {
        SCOPED_TRACE(folder);
        const bool run = std::string_view(folder) == "corpus/run";
        std::set<CartridgeScheme> schemes;
        bool refused12k = false, tiny = false;
        for (const fs::directory_entry& entry : fs::directory_iterator(FuzzDir / folder)) {
            std::vector<uint8_t> input = ReadAll(entry.path());
            tiny = tiny || input.size() <= 1;
            if (run) {
                // Seeds of detected schemes whose image is the whole rest of the input.
                if (input.empty() || input[0] / 5 % 9 != 0 || input.size() - 1 != fuzz::ImageSizes[input[0] % 5]) continue;
                input.erase(input.begin());
            }
            const LoadResult loaded = Console::LoadBytes(input);
            if (loaded.Loaded()) schemes.insert(loaded.Scheme);
            refused12k = refused12k || (input.size() == 12288 && !loaded.Loaded());
        }
        for (const CartridgeSchemeEntry& scheme : CartridgeSchemes)
            EXPECT_TRUE(schemes.count(scheme.Scheme)) << scheme.Name;
        EXPECT_TRUE(refused12k);
        if (!run) {
            EXPECT_TRUE(tiny);
        }
    }
}

// The harness itself must notice a violation, or the fuzzer finds nothing.
TEST_F(FuzzReplay, BoundsCheckReportsAnOutOfRangeCounter) {
    Machine.Paddle0Position = 100;
    Machine.Tia = TiaState{};
    EXPECT_EQ(fuzz::CheckMachineBounds(), nullptr);
    for (int32_t cycles : {-161, 161}) {
        Machine.CyclesInLine = cycles;
        EXPECT_NE(fuzz::CheckMachineBounds(), nullptr) << cycles;
    }
    Machine.CyclesInLine = 0;
    Machine.LineCounter = 300;
    EXPECT_NE(fuzz::CheckMachineBounds(), nullptr);
}

} // namespace
