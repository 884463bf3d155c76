// State files: a console state (emulation/console_state.h) wrapped with the cartridge's size and
// SHA-256, so that a state is refused before it reaches the machine when it is of another
// cartridge, another format version, cut short or damaged. Every number little-endian:
//
//   "TBSF", the file's format version (u16), the cartridge's size (u32) and SHA-256 (32 bytes)
//   the console state, StateFormat::Size bytes
//   u64 checksum, StateFormat::Fnv1a64 of every byte before it
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tenbrook/console_state.h"
#include "frontend/files/sha256.h"

namespace StateFileFormat {

inline constexpr uint8_t Magic[4] = {'T', 'B', 'S', 'F'};
inline constexpr uint16_t Version = 1;
inline constexpr std::size_t VersionOffset = 4;
inline constexpr std::size_t CartridgeSizeOffset = 6;
inline constexpr std::size_t CartridgeHashOffset = 10;
inline constexpr std::size_t StateOffset = 42;
inline constexpr std::size_t ChecksumOffset = StateOffset + StateFormat::Size;
inline constexpr std::size_t Size = ChecksumOffset + 8;

} // namespace StateFileFormat

enum class StateRefusal : uint8_t { None, NotAState, Truncated, OtherVersion, BadChecksum, OtherCartridge };

// The message of a refusal ("The state is of another cartridge." ...); nullptr for None.
const char* StateRefusalMessage(StateRefusal refusal);

// The cartridge a state belongs to.
struct CartridgeId {
    uint32_t Size = 0;
    Sha256Digest Hash{};
    friend bool operator==(const CartridgeId&, const CartridgeId&) = default;
};
CartridgeId IdOf(std::span<const uint8_t> image);
// The cartridge loaded last (hashed once for each image loaded).
CartridgeId LoadedCartridge();

// The machine's state now, as a file of the cartridge loaded.
std::vector<uint8_t> MakeStateFile(const CartridgeId& cartridge);
// A console state kept earlier (Console::SaveState's bytes), as a file of the cartridge.
std::vector<uint8_t> MakeStateFileOf(std::span<const uint8_t, StateFormat::Size> state, const CartridgeId& cartridge);
// Why the bytes are not a state of this cartridge, or None.
StateRefusal CheckStateFile(std::span<const uint8_t> file, const CartridgeId& cartridge);
// Checks the file and restores its state; a refused file leaves the machine untouched.
StateRefusal RestoreStateFile(std::span<const uint8_t> file, const CartridgeId& cartridge);
