// SHA-256 (FIPS 180-4), for naming a cartridge: its state folder, and the cartridge a state file
// or a recording was made with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void Add(std::span<const uint8_t> bytes);
    // The digest of everything added; the object is spent afterwards.
    Sha256Digest Finish();

private:
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> H;
    std::array<uint8_t, 64> Block{};
    std::size_t Used = 0;
    uint64_t Length = 0; // bytes added
};

Sha256Digest Sha256Of(std::span<const uint8_t> bytes);
// 64 lower-case hex digits.
std::string HexOf(const Sha256Digest& digest);
