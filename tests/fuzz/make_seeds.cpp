// Turns cartridge images into fuzz_run seeds: make_seeds OUT_DIR IMAGE... writes OUT_DIR/NAME.seed,
// a selector byte (the image's size, its detected scheme, five frames) followed by the image.
// make_seeds --schemes LOAD_DIR RUN_DIR writes the committed seeds of every scheme the loader
// chooses by size and byte sum: a small program (a jump to itself at 0xF000, the vectors pointing
// there) padded to the size, its padding bytes set so the image has the sum of that scheme.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Sizes[5] = {2048, 4096, 8192, 12288, 16384};
constexpr int FiveFrames = 3 * 45;

struct SchemeSeed {
    const char* Name;
    std::size_t Size;
    uint32_t Sum; // 0: whatever the program and zero padding give
};

// Sums from the loader's lists (the first of each), and one 12 KB sum on no list: refused.
constexpr SchemeSeed SchemeSeeds[] = {
    {"none-2k", 2048, 0},         {"none-4k", 4096, 0},         {"f8", 8192, 0},
    {"f8sc", 8192, 864975},       {"3f", 8192, 910174},         {"e0", 8192, 910406},
    {"fa", 12288, 1575260},       {"refused-12k", 12288, 1575261}, {"f6", 16384, 0},
    {"f6sc", 16384, 1909782},
};

std::vector<char> SchemeImage(const SchemeSeed& seed) {
    std::vector<uint8_t> image(seed.Size, 0);
    const uint8_t loop[] = {0x4C, 0x00, 0xF0}; // JMP $F000
    for (std::size_t bank = 0; bank < seed.Size; bank += 4096) { // every 4 KB bank starts and resets there
        const std::size_t end = std::min(seed.Size, bank + 4096);
        for (std::size_t i = 0; i < sizeof loop; ++i) image[bank + i] = loop[i];
        for (std::size_t vector = end - 6; vector < end; vector += 2) {
            image[vector] = 0x00;
            image[vector + 1] = 0xF0;
        }
    }
    uint32_t sum = 0;
    for (uint8_t byte : image) sum += byte;
    for (std::size_t i = 16; seed.Sum > sum && i + 16 < seed.Size; ++i) {
        const uint32_t add = std::min<uint32_t>(0xFF - image[i], seed.Sum - sum);
        image[i] = static_cast<uint8_t>(image[i] + add);
        sum += add;
    }
    return {image.begin(), image.end()};
}

bool Write(const std::filesystem::path& path, char selector, bool withSelector, const std::vector<char>& image) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (withSelector) out.put(selector);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    if (!out) std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

int WriteSchemeSeeds(const std::filesystem::path& loadDir, const std::filesystem::path& runDir) {
    std::filesystem::create_directories(loadDir);
    std::filesystem::create_directories(runDir);
    for (const SchemeSeed& seed : SchemeSeeds) {
        int sizeIndex = 0;
        while (Sizes[sizeIndex] != seed.Size) ++sizeIndex;
        const std::vector<char> image = SchemeImage(seed);
        const std::string name = std::string("scheme-") + seed.Name;
        if (!Write(loadDir / (name + ".bin"), 0, false, image)) return 1;
        if (!Write(runDir / (name + ".seed"), static_cast<char>(sizeIndex + FiveFrames), true, image)) return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--schemes") return WriteSchemeSeeds(argv[2], argv[3]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds OUT_DIR IMAGE...\n       make_seeds --schemes LOAD_DIR RUN_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<char> image{std::istreambuf_iterator<char>(in), {}};
        int sizeIndex = 0;
        while (sizeIndex < 5 && Sizes[sizeIndex] != image.size()) ++sizeIndex;
        if (!in || sizeIndex == 5) {
            std::fprintf(stderr, "make_seeds: skipping %s (unreadable or not a cartridge size)\n", argv[i]);
            continue;
        }
        std::ofstream seed(out / std::filesystem::path(argv[i]).filename().replace_extension(".seed"),
                           std::ios::binary | std::ios::trunc);
        seed.put(static_cast<char>(sizeIndex + FiveFrames));
        seed.write(image.data(), static_cast<std::streamsize>(image.size()));
        if (!seed) {
            std::fprintf(stderr, "make_seeds: cannot write the seed of %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
