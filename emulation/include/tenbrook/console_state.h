// The layout of a console state (Console::SaveState and RestoreState), for the code that keeps
// states: a fixed number of bytes, every number in it little-endian.
//
//   header   "TBST", the format version (u16), the cartridge's size (u32, Machine.Cart.RomSize)
//            and its hash (u64, Fnv1a64 of those RomSize bytes of the RomImage)
//   machine  the fields of MachineState one by one, handlers as indices into their tables
//   memory   the 8 KB AddressSpace image: RAM, the chips' register images, the cartridge window
//            with its current banks and cartridge RAM
//   checksum u64, Fnv1a64 of every byte before it
//
// The cartridge image itself is not in a state: a state restores only onto the cartridge it was
// saved with. A new layout gets a new version; the header's fields keep their places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tenbrook/fnv1a.h"

namespace StateFormat {

inline constexpr uint8_t Magic[4] = {'T', 'B', 'S', 'T'};
inline constexpr uint16_t Version = 1;

inline constexpr std::size_t MagicOffset = 0;
inline constexpr std::size_t VersionOffset = 4;
inline constexpr std::size_t RomSizeOffset = 6;
inline constexpr std::size_t RomHashOffset = 10;
inline constexpr std::size_t HeaderSize = 18;

// The machine's fields; console_state.cpp checks this against the fields it writes.
inline constexpr std::size_t MachineOffset = HeaderSize;
inline constexpr std::size_t MachineSize = 1183;
// The AddressSpace image; console_state.cpp checks it against the machine's.
inline constexpr std::size_t MemoryOffset = MachineOffset + MachineSize;
inline constexpr std::size_t MemorySize = 0x2000;
inline constexpr std::size_t ChecksumOffset = MemoryOffset + MemorySize;
inline constexpr std::size_t Size = ChecksumOffset + 8;

// The cartridge's hash and the trailing checksum.
using ::Fnv1a64;
using ::FnvOffsetBasis;

} // namespace StateFormat

namespace Console {

// SaveState into a buffer the caller keeps, for a store of many states that allocates nothing
// per state.
void SaveStateTo(std::span<uint8_t, StateFormat::Size> out);

// What must hold of the machine between the frames of a run, whatever the cartridge does: the
// positions, widths, motions and patterns the register writes give, and the beam's and the frame
// driver's counters, inside the bands the renderer and the frame driver index and count with.
// nullptr when they hold, else what is outside. RestoreState refuses a state outside the bands
// of the registers and the beam.
const char* OutsideBandsBetweenFrames();

// The bytes of the cartridge image loaded last, for naming it (a state file's or a recording's
// cartridge); empty before any load.
std::span<const uint8_t> CartridgeImage();

} // namespace Console

// The machine copied as it is in memory, for a store of recent states within one run (the
// player's rewind): no layout, header or checksum, so that taking one costs two plain copies. A
// snapshot is restored only in the process that took it, with the same cartridge loaded; it is
// never written to a file. Its bytes are the emulation's alone: console_state.cpp checks that the
// machine's record and its memory fit them.
struct ConsoleSnapshot {
    static constexpr std::size_t MachineBytes = 1248;
    static constexpr std::size_t MemoryBytes = StateFormat::MemorySize;
    alignas(8) uint8_t Record[MachineBytes];
    uint8_t Memory[MemoryBytes];
};

namespace Console {

void TakeSnapshot(ConsoleSnapshot& out);
void RestoreSnapshot(const ConsoleSnapshot& snapshot);

} // namespace Console
