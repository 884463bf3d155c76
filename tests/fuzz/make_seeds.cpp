// Turns cartridge images into fuzz_run seeds: make_seeds OUT_DIR IMAGE... writes OUT_DIR/NAME.seed,
// a selector byte (the image's size, its detected scheme, five frames) followed by the image.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds OUT_DIR IMAGE...\n");
        return 2;
    }
    constexpr std::size_t sizes[5] = {2048, 4096, 8192, 12288, 16384};
    constexpr int fiveFrames = 3 * 45;
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<char> image{std::istreambuf_iterator<char>(in), {}};
        int sizeIndex = 0;
        while (sizeIndex < 5 && sizes[sizeIndex] != image.size()) ++sizeIndex;
        if (!in || sizeIndex == 5) {
            std::fprintf(stderr, "make_seeds: skipping %s (unreadable or not a cartridge size)\n", argv[i]);
            continue;
        }
        std::ofstream seed(out / std::filesystem::path(argv[i]).filename().replace_extension(".seed"),
                           std::ios::binary | std::ios::trunc);
        seed.put(static_cast<char>(sizeIndex + fiveFrames));
        seed.write(image.data(), static_cast<std::streamsize>(image.size()));
        if (!seed) {
            std::fprintf(stderr, "make_seeds: cannot write the seed of %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
