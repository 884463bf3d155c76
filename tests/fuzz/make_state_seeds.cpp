// Writes the committed fuzz_state inputs from runs of the harness's cartridge:
//   make_state_seeds CORPUS_DIR REGRESSION_DIR
// CORPUS_DIR gets state files saved after 1, 10 and 60 frames (keys held in the last), and
// REGRESSION_DIR the hand-made state that once took the renderer past its playfield table: a
// state of 10 frames whose 15 playfield nibbles (the file's bytes 1125 to 1139) are all 0xFF,
// its checksums made right.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/fuzz/harness.h"

namespace {

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "make_state_seeds: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

std::vector<uint8_t> StateAfter(int frames) {
    static HeadlessSurface surface;
    cartridge_run::Runner run;
    fuzz::StartStateCartridge(run);
    for (int f = 1; f <= frames; ++f) {
        if (f == 50) {
            run.ApplyKeyDown(VirtualKey::Right);
            run.ApplyKeyDown(VirtualKey::Space);
        }
        run.RunFrameWithSound(surface);
    }
    return MakeStateFile(LoadedCartridge());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_state_seeds CORPUS_DIR REGRESSION_DIR\n");
        return 2;
    }
    const std::filesystem::path corpus = argv[1], regressions = argv[2];
    std::filesystem::create_directories(corpus);
    std::filesystem::create_directories(regressions);
    for (const int frames : {1, 10, 60})
        if (!Write(corpus / ("after-" + std::to_string(frames) + "-frames.state"), StateAfter(frames))) return 1;

    std::vector<uint8_t> nibbles = StateAfter(10);
    constexpr std::size_t NibblesOffset = 1125, Nibbles = 15;
    std::fill_n(nibbles.begin() + NibblesOffset, Nibbles, uint8_t{0xFF});
    fuzz::MakeStateHeadersRight(std::span<uint8_t, StateFileFormat::Size>(nibbles.data(), StateFileFormat::Size));
    return Write(regressions / "playfield-nibbles-ff.state", nibbles) ? 0 : 1;
}
