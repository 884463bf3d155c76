// Replays the fuzz targets' hand-made seeds and every committed crash input in the normal and the
// sanitizer build, so a fixed finding stays fixed without libFuzzer.
#include <gtest/gtest.h>

#include <algorithm>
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

// Runs every file directly in a target's seed corpus, which must be there and hold some (a
// missing one would pass having replayed nothing), and in its folder of committed findings, when
// the target has one.
void Replay(Body body, const char* corpus, const char* regressions = nullptr) {
    for (const char* folder : {corpus, regressions}) {
        if (!folder) continue;
        const fs::path dir = FuzzDir / folder;
        ASSERT_TRUE(fs::is_directory(dir)) << dir << " is missing";
        int inputs = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(entry.path().string());
            const std::vector<uint8_t> input = ReadAll(entry.path());
            const char* violation = body(input.data(), input.size());
            EXPECT_EQ(violation, nullptr) << violation;
            ++inputs;
        }
        EXPECT_GT(inputs, 0) << dir << " holds no inputs";
    }
}

class FuzzReplay : public ::testing::Test {
protected:
    void SetUp() override { Console::Clear(); }
};

TEST_F(FuzzReplay, LoadInputsAreHandledSoundly) {
    Replay(fuzz::RunLoadInput, "corpus/load");
}

TEST_F(FuzzReplay, RunInputsKeepTheMachineInBounds) {
    Replay(fuzz::RunImageInput, "corpus/run", "regressions/run");
}

TEST_F(FuzzReplay, StateInputsAreRefusedOrRunInBounds) {
    Replay(fuzz::RunStateInput, "corpus/state", "regressions/state");
}

TEST_F(FuzzReplay, RecordingInputsParseConsistently) {
    Replay(fuzz::RunRecordingInput, "corpus/recording");
}

// The committed state seeds restore as they are; the hand-made state whose playfield nibbles are
// all 0xFF, its checksums right, is refused, and restores once the nibbles are in their band.
TEST_F(FuzzReplay, StateSeedsRestoreAndTheOutOfBandNibblesAreRefused) {
    cartridge_run::Runner run;
    for (const fs::directory_entry& entry : fs::directory_iterator(FuzzDir / "corpus/state")) {
        SCOPED_TRACE(entry.path().string());
        fuzz::StartStateCartridge(run);
        EXPECT_EQ(RestoreStateFile(ReadAll(entry.path()), LoadedCartridge()), StateRefusal::None);
    }
    std::vector<uint8_t> nibbles = ReadAll(FuzzDir / "regressions/state/playfield-nibbles-ff.state");
    ASSERT_EQ(nibbles.size(), StateFileFormat::Size);
    constexpr std::size_t NibblesOffset = 1125, Nibbles = 15;
    EXPECT_TRUE(std::all_of(nibbles.begin() + NibblesOffset, nibbles.begin() + NibblesOffset + Nibbles,
                            [](uint8_t b) { return b == 0xFF; }));
    fuzz::StartStateCartridge(run);
    EXPECT_EQ(RestoreStateFile(nibbles, LoadedCartridge()), StateRefusal::NotAState);
    std::fill_n(nibbles.begin() + NibblesOffset, Nibbles, uint8_t{0x0F});
    fuzz::MakeStateHeadersRight(std::span<uint8_t, StateFileFormat::Size>(nibbles.data(), StateFileFormat::Size));
    EXPECT_EQ(RestoreStateFile(nibbles, LoadedCartridge()), StateRefusal::None);
}

TEST_F(FuzzReplay, NetplayPacketsAreReadSoundly) {
    Replay(fuzz::RunPacketInput, "corpus/netplay");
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
