// FNV-1a, 64 bits: the hash of a console state's cartridge and its checksum, of a state file's
// checksum, and of the pictures and sounds the tests and benchmarks compare.
#pragma once

#include <cstdint>
#include <span>

inline constexpr uint64_t FnvOffsetBasis = 0xcbf29ce484222325ull;
inline constexpr uint64_t FnvPrime = 0x100000001b3ull;

constexpr uint64_t Fnv1a64(std::span<const uint8_t> bytes, uint64_t hash = FnvOffsetBasis) {
    for (const uint8_t b : bytes) hash = (hash ^ b) * FnvPrime;
    return hash;
}
