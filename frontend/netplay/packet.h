// The netplay packets and their one reader. Every packet is a UDP datagram of this layout, every
// number little-endian:
//
//   "TBNP", the packet format's version (u8), the packet's type (u8), the session (u32),
//   the payload's length (u16), the payload, a u32 checksum (the low half of Fnv1a64 of every
//   byte before it)
//
// The payloads, by type:
//   Hello      joiner -> host   the netplay version (u16), the cartridge's SHA-256 (32 bytes)
//   Refuse     host -> joiner   the reason (u8), the host's cartridge file name (u8 length, bytes)
//   StateChunk host -> joiner   input delay (u8, 0-4), flags (u8, bit 0: from a running game),
//                               chunk index (u16), chunk count (u16), state size (u32), the state's
//                               Fnv1a64 (u64), then the chunk's bytes
//   StateAck   joiner -> host   the chunks received (u32, bit i for chunk i)
//   Input      both ways        sequence (u32), ack (u32: the last frame of the receiver's inputs
//                               the sender holds without a gap), frame (u32: the sender's newest
//                               frame run), confirmed (u32), lead (s8: the sender's frames ahead
//                               of what it knows of the receiver), flags (u8: paused, ending,
//                               differ),
//                               hash frame (u32) and its state's Fnv1a64 (u64), first input
//                               frame (u32), count (u8), count inputs of 2 bytes each
//
// The reader takes nothing on trust: a packet of another format version, another session,
// a length that does not add up, a bad checksum, an unknown type, a field outside its range or
// inputs outside the frame window the receiver gives is refused with the fault, and the caller
// drops and counts it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frontend/files/sha256.h"

namespace NetPacket {

inline constexpr uint8_t Magic[4] = {'T', 'B', 'N', 'P'};
inline constexpr uint8_t FormatVersion = 1;
// The version of the game's protocol: a Hello of another is refused with a message.
inline constexpr uint16_t NetplayVersion = 1;
inline constexpr std::size_t HeaderSize = 12;
inline constexpr std::size_t ChecksumSize = 4;
inline constexpr std::size_t MostBytes = 1400; // below every path's MTU
inline constexpr std::size_t ChunkBytes = 1024;
inline constexpr std::size_t MostChunks = 32;
inline constexpr std::size_t MostStateBytes = ChunkBytes * MostChunks;
inline constexpr std::size_t MostInputs = 64; // inputs one packet repeats
inline constexpr std::size_t MostNameBytes = 200;
inline constexpr uint8_t MostInputDelay = 4;

} // namespace NetPacket

enum class PacketType : uint8_t { Hello = 1, Refuse, StateChunk, StateAck, Input };

enum class RefuseReason : uint8_t { OtherCartridge = 1, OtherVersion };

// One player's input of one frame: a joystick (bits 0-3: right, left, down, up as SWCHA's low
// nibble has them, 1 released; bit 7 the fire button as INPT4/INPT5, 1 released) and, from the
// host alone, the console switches (SWCHB).
struct PlayerFrameInput {
    uint8_t Stick = 0x8F;
    uint8_t Switches = 0x3F;
    friend bool operator==(const PlayerFrameInput&, const PlayerFrameInput&) = default;
};

inline constexpr uint8_t InputFlagPaused = 0x01;
inline constexpr uint8_t InputFlagEnding = 0x02;
// The sender found the two machines differ at the hash frame of this packet: the game ends.
inline constexpr uint8_t InputFlagDiffer = 0x04;

struct HelloPayload {
    uint16_t Version = NetPacket::NetplayVersion;
    Sha256Digest Cartridge{};
};

struct RefusePayload {
    RefuseReason Reason = RefuseReason::OtherCartridge;
    std::string HostCartridgeName;
};

struct StateChunkPayload {
    uint8_t InputDelay = 1;
    bool FromRunningGame = false;
    uint16_t Index = 0, Count = 1;
    uint32_t StateSize = 0;
    uint64_t StateHash = 0;
    std::span<const uint8_t> Bytes; // into the packet read
};

struct InputPayload {
    uint32_t Sequence = 0;
    uint32_t Ack = 0;
    uint32_t Frame = 0;
    uint32_t Confirmed = 0;
    int8_t Lead = 0;
    uint8_t Flags = 0;
    uint32_t HashFrame = 0; // 0: no hash yet
    uint64_t Hash = 0;
    uint32_t FirstInput = 1;
    uint8_t InputCount = 0;
    std::array<PlayerFrameInput, NetPacket::MostInputs> Inputs{};
};

struct Packet {
    PacketType Type = PacketType::Hello;
    uint32_t Session = 0;
    HelloPayload Hello;
    RefusePayload Refuse;
    StateChunkPayload Chunk;
    uint32_t AckedChunks = 0;
    InputPayload Input;
};

enum class PacketFault : uint8_t {
    None, TooShort, NotOurs, OtherFormat, OtherSession, BadLength, BadChecksum, UnknownType, BadField,
    OutsideWindow,
    Count
};
const char* PacketFaultName(PacketFault fault);

// What the receiver expects: the session (0 takes any, for a host's first Hello) and the window
// of input frames it can keep (an Input whose inputs reach past Highest, or start at frame 0, or
// that acknowledges a frame beyond AckHighest is refused).
struct PacketExpectation {
    uint32_t Session = 0;
    uint32_t Highest = UINT32_MAX;
    uint32_t AckHighest = UINT32_MAX;
};

// Reads one datagram into packet; PacketFault::None when it is whole and sound.
PacketFault ReadPacket(std::span<const uint8_t> bytes, const PacketExpectation& expect, Packet& packet);

// Writers: the datagram's bytes into out (resized), for the session given.
void WriteHello(std::vector<uint8_t>& out, uint32_t session, const HelloPayload& hello);
void WriteRefuse(std::vector<uint8_t>& out, uint32_t session, const RefusePayload& refuse);
void WriteStateChunk(std::vector<uint8_t>& out, uint32_t session, const StateChunkPayload& chunk);
void WriteStateAck(std::vector<uint8_t>& out, uint32_t session, uint32_t acked);
void WriteInput(std::vector<uint8_t>& out, uint32_t session, const InputPayload& input);
