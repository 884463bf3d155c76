/*
 * Turns netplay messages into datagrams and datagrams back into messages. On the way in,
 * ReadPacket checks the envelope first and hands only the payload to the reader for its type,
 * which measures it before taking fields and then checks their values. On the way out, each Write
 * function lets Writer lay down a header with an empty length, appends its fields, and calls
 * Finish to fill in the length and add the checksum. No state is kept between calls. Fields must
 * be written and read in the same order, so a changed payload means changing its writer, its
 * reader and its byte count together.
 */
#include "frontend/netplay/packet.h"

#include <algorithm>
#include <cstring>

#include "tenbrook/fnv1a.h"

namespace {

using namespace NetPacket;

// Little-endian reads from a span that the caller has measured first.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : Bytes(bytes) {}
    uint8_t U8() { return Bytes[At++]; }
    uint16_t U16() {
        const auto value = static_cast<uint16_t>(Bytes[At] | Bytes[At + 1] << 8);
        At += 2;
        return value;
    }
    uint32_t U32() {
        uint32_t value = 0;
        // Goes from the highest byte down, so the bytes 78 56 34 12 give 0x12345678.
        for (int i = 3; i >= 0; --i) value = value << 8 | Bytes[At + static_cast<std::size_t>(i)];
        At += 4;
        return value;
    }
    uint64_t U64() {
        // The low half is read in a statement of its own because C++ leaves the order of the
        // operands of | open, and each U32 call moves At.
        const uint64_t low = U32();
        return low | static_cast<uint64_t>(U32()) << 32;
    }
    // The result is a view into the datagram, not a copy.
    std::span<const uint8_t> Take(std::size_t count) {
        const auto taken = Bytes.subspan(At, count);
        At += count;
        return taken;
    }
    std::size_t Left() const { return Bytes.size() - At; }

private:
    std::span<const uint8_t> Bytes;
    std::size_t At = 0;
};

// Builds one datagram in the caller's vector, whose old contents are cleared. Finish must come
// last and once, since it counts everything after the header as payload.
class Writer {
public:
    Writer(std::vector<uint8_t>& out, PacketType type, uint32_t session) : Out(out) {
        Out.clear();
        for (const uint8_t byte : Magic) Out.push_back(byte);
        U8(FormatVersion);
        U8(static_cast<uint8_t>(type));
        U32(session);
        U16(0); // the payload's length, once known
    }
    void U8(uint8_t value) { Out.push_back(value); }
    void U16(uint16_t value) {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
    }
    void U64(uint64_t value) {
        U32(static_cast<uint32_t>(value));
        U32(static_cast<uint32_t>(value >> 32));
    }
    void Bytes(std::span<const uint8_t> bytes) { Out.insert(Out.end(), bytes.begin(), bytes.end()); }
    void Finish() {
        const auto length = static_cast<uint16_t>(Out.size() - HeaderSize);
        // Offsets 10 and 11 follow the magic (4), version (1), type (1) and session (4). The
        // length goes in before the checksum is computed, because the checksum covers it too.
        Out[10] = static_cast<uint8_t>(length);
        Out[11] = static_cast<uint8_t>(length >> 8);
        U32(static_cast<uint32_t>(Fnv1a64(Out)));
    }

private:
    std::vector<uint8_t>& Out;
};

constexpr std::size_t HelloBytes = 2 + 32;
constexpr std::size_t ChunkHeaderBytes = 1 + 1 + 2 + 2 + 4 + 8;
// 35 bytes before the inputs; with 64 inputs of 2 bytes, header and checksum, the largest Input
// datagram is 179 bytes.
constexpr std::size_t InputHeaderBytes = 4 + 4 + 4 + 4 + 1 + 1 + 4 + 8 + 4 + 1;

PacketFault ReadHello(Reader& in, Packet& packet) {
    if (in.Left() != HelloBytes) return PacketFault::BadLength;
    // The version is passed on unjudged, so a Hello of another version still reads as sound and
    // the caller can answer it with a reason.
    packet.Hello.Version = in.U16();
    const auto digest = in.Take(32);
    std::copy(digest.begin(), digest.end(), packet.Hello.Cartridge.begin());
    return PacketFault::None;
}

PacketFault ReadRefuse(Reader& in, Packet& packet) {
    if (in.Left() < 2) return PacketFault::BadLength;
    const uint8_t reason = in.U8();
    const uint8_t length = in.U8();
    if (in.Left() != length) return PacketFault::BadLength;
    if (reason < static_cast<uint8_t>(RefuseReason::OtherCartridge) || reason > static_cast<uint8_t>(RefuseReason::OtherVersion) ||
        length > MostNameBytes)
        return PacketFault::BadField;
    packet.Refuse.Reason = static_cast<RefuseReason>(reason);
    const auto name = in.Take(length);
    packet.Refuse.HostCartridgeName.assign(name.begin(), name.end());
    // A name is shown to the player: no control characters.
    if (std::any_of(name.begin(), name.end(), [](uint8_t c) { return c < 0x20 || c == 0x7F; })) return PacketFault::BadField;
    return PacketFault::None;
}

PacketFault ReadChunk(Reader& in, Packet& packet) {
    if (in.Left() < ChunkHeaderBytes) return PacketFault::BadLength;
    StateChunkPayload& chunk = packet.Chunk;
    chunk.InputDelay = in.U8();
    const uint8_t flags = in.U8();
    chunk.FromRunningGame = (flags & 1) != 0;
    chunk.Index = in.U16();
    chunk.Count = in.U16();
    chunk.StateSize = in.U32();
    chunk.StateHash = in.U64();
    // The count must be the size divided by ChunkBytes, rounded up: a state of 2500 bytes needs
    // (2500 + 1023) / 1024 = 3 chunks. Flag bits other than bit 0 are refused.
    if (chunk.InputDelay > MostInputDelay || (flags & ~1u) != 0 || chunk.StateSize == 0 || chunk.StateSize > MostStateBytes ||
        chunk.Count != (chunk.StateSize + ChunkBytes - 1) / ChunkBytes || chunk.Index >= chunk.Count)
        return PacketFault::BadField;
    // Every chunk is full except perhaps the last: for 2500 bytes, chunk 2 holds 2500 - 2048 =
    // 452. The index check above keeps this subtraction from wrapping below zero.
    const std::size_t expected = std::min<std::size_t>(ChunkBytes, chunk.StateSize - std::size_t{chunk.Index} * ChunkBytes);
    if (in.Left() != expected) return PacketFault::BadLength;
    // Points into the datagram, so the chunk must be used or copied before that buffer is filled
    // again.
    chunk.Bytes = in.Take(expected);
    return PacketFault::None;
}

PacketFault ReadAck(Reader& in, Packet& packet) {
    if (in.Left() != 4) return PacketFault::BadLength;
    packet.AckedChunks = in.U32();
    return PacketFault::None;
}

PacketFault ReadInput(Reader& in, const PacketExpectation& expect, Packet& packet) {
    if (in.Left() < InputHeaderBytes) return PacketFault::BadLength;
    InputPayload& input = packet.Input;
    input.Sequence = in.U32();
    input.Ack = in.U32();
    input.Frame = in.U32();
    input.Confirmed = in.U32();
    // The byte is a two's complement number: 0xFF is a lead of -1.
    input.Lead = static_cast<int8_t>(in.U8());
    input.Flags = in.U8();
    input.HashFrame = in.U32();
    input.Hash = in.U64();
    input.FirstInput = in.U32();
    input.InputCount = in.U8();
    if (in.Left() != 2u * input.InputCount) return PacketFault::BadLength;
    // The count is bounded before the loop below, which writes into an array of MostInputs
    // entries. Frames must be ordered: hash frame at most confirmed, confirmed at most the newest
    // run.
    if (input.InputCount > MostInputs || (input.Flags & ~(InputFlagPaused | InputFlagEnding | InputFlagDiffer)) != 0 ||
        input.Confirmed > input.Frame || input.HashFrame > input.Confirmed)
        return PacketFault::BadField;
    for (uint8_t i = 0; i < input.InputCount; ++i) {
        PlayerFrameInput& one = input.Inputs[i];
        one.Stick = in.U8();
        one.Switches = in.U8();
        // Bits 4 to 6 have no meaning and must be 0: 0x8F passes, 0x9F does not.
        if ((one.Stick & 0x70) != 0) return PacketFault::BadField;
    }
    // The frames the receiver can keep: from 1 to its window's top; an ack of no frame sent.
    const uint64_t last = uint64_t{input.FirstInput} + input.InputCount - 1;
    if (input.FirstInput == 0 || (input.InputCount > 0 && last > expect.Highest) || input.Ack > expect.AckHighest)
        return PacketFault::OutsideWindow;
    return PacketFault::None;
}

} // namespace

const char* PacketFaultName(PacketFault fault) {
    constexpr const char* names[] = {"none", "too short", "not a netplay packet", "another format version",
                                     "another session", "bad length", "bad checksum", "unknown type",
                                     "bad field", "outside the frame window"};
    // The names stand in the enum's order; a new fault without a name stops the build here.
    static_assert(std::size(names) == static_cast<std::size_t>(PacketFault::Count));
    const auto index = static_cast<std::size_t>(fault);
    return index < std::size(names) ? names[index] : "?";
}

// Only the payload belonging to packet.Type is filled, and a fault may leave it half written, so
// packet is to be used only when the result is None.
PacketFault ReadPacket(std::span<const uint8_t> bytes, const PacketExpectation& expect, Packet& packet) {
    // Must come first: the header and checksum reads below rely on these 16 bytes being there.
    if (bytes.size() < HeaderSize + ChecksumSize) return PacketFault::TooShort;
    if (bytes.size() > MostBytes) return PacketFault::BadLength;
    if (std::memcmp(bytes.data(), Magic, sizeof Magic) != 0) return PacketFault::NotOurs;
    Reader header(bytes.subspan(4));
    if (header.U8() != FormatVersion) return PacketFault::OtherFormat;
    const uint8_t type = header.U8();
    const uint32_t session = header.U32();
    const uint16_t length = header.U16();
    // Makes the payload and checksum fill the datagram exactly: a length of 100 needs 12 + 100 + 4
    // = 116 bytes. The tail read and the payload's subspan depend on it.
    if (bytes.size() != HeaderSize + length + ChecksumSize) return PacketFault::BadLength;
    Reader tail(bytes.subspan(HeaderSize + length));
    if (tail.U32() != static_cast<uint32_t>(Fnv1a64(bytes.first(HeaderSize + length)))) return PacketFault::BadChecksum;
    if (type < static_cast<uint8_t>(PacketType::Hello) || type > static_cast<uint8_t>(PacketType::Input))
        return PacketFault::UnknownType;
    // Session 0 is refused even when the receiver takes any session, as 0 stands for that wish in
    // expect.
    if (session == 0 || (expect.Session != 0 && session != expect.Session)) return PacketFault::OtherSession;
    packet.Type = static_cast<PacketType>(type);
    packet.Session = session;
    Reader in(bytes.subspan(HeaderSize, length));
    switch (packet.Type) {
    case PacketType::Hello: return ReadHello(in, packet);
    case PacketType::Refuse: return ReadRefuse(in, packet);
    case PacketType::StateChunk: return ReadChunk(in, packet);
    case PacketType::StateAck: return ReadAck(in, packet);
    case PacketType::Input: return ReadInput(in, expect, packet);
    }
    return PacketFault::UnknownType;
}

void WriteHello(std::vector<uint8_t>& out, uint32_t session, const HelloPayload& hello) {
    Writer w(out, PacketType::Hello, session);
    w.U16(hello.Version);
    w.Bytes(hello.Cartridge);
    w.Finish();
}

void WriteRefuse(std::vector<uint8_t>& out, uint32_t session, const RefusePayload& refuse) {
    Writer w(out, PacketType::Refuse, session);
    w.U8(static_cast<uint8_t>(refuse.Reason));
    // Filtered and cut to MostNameBytes so that ReadRefuse accepts it. The cast to unsigned char
    // keeps bytes from 0x80 up, which would be negative, and so dropped, where char is signed.
    std::string name;
    for (char c : refuse.HostCartridgeName) // shown as it is, control characters left out
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && name.size() < MostNameBytes) name += c;
    w.U8(static_cast<uint8_t>(name.size()));
    w.Bytes({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
    w.Finish();
}

void WriteStateChunk(std::vector<uint8_t>& out, uint32_t session, const StateChunkPayload& chunk) {
    Writer w(out, PacketType::StateChunk, session);
    w.U8(chunk.InputDelay);
    w.U8(chunk.FromRunningGame ? 1 : 0);
    w.U16(chunk.Index);
    w.U16(chunk.Count);
    w.U32(chunk.StateSize);
    w.U64(chunk.StateHash);
    w.Bytes(chunk.Bytes);
    w.Finish();
}

void WriteStateAck(std::vector<uint8_t>& out, uint32_t session, uint32_t acked) {
    Writer w(out, PacketType::StateAck, session);
    w.U32(acked);
    w.Finish();
}

// InputCount must not exceed MostInputs, the size of the Inputs array. The inputs are for
// consecutive frames, so only the first frame's number is sent.
void WriteInput(std::vector<uint8_t>& out, uint32_t session, const InputPayload& input) {
    Writer w(out, PacketType::Input, session);
    w.U32(input.Sequence);
    w.U32(input.Ack);
    w.U32(input.Frame);
    w.U32(input.Confirmed);
    w.U8(static_cast<uint8_t>(input.Lead));
    w.U8(input.Flags);
    w.U32(input.HashFrame);
    w.U64(input.Hash);
    w.U32(input.FirstInput);
    w.U8(input.InputCount);
    for (uint8_t i = 0; i < input.InputCount; ++i) {
        w.U8(input.Inputs[i].Stick);
        w.U8(input.Inputs[i].Switches);
    }
    w.Finish();
}
