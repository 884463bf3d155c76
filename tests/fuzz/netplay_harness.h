// Body of the packet reader's fuzz target, shared by the libFuzzer entry point and the regression
// replay: nullptr when the input was handled soundly, else what went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "frontend/netplay/packet.h"

namespace fuzz {

// Byte 0 picks what the receiver expects: bit 0 any session (a host's first Hello) or the
// packet's own, bits 1-7 the top of its input window and acks; the rest is the datagram. A packet
// the reader takes must be one the writers make byte for byte, with every field in its range.
inline const char* RunPacketInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return nullptr;
    const uint8_t selector = data[0];
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    PacketExpectation expect;
    if ((selector & 1) == 0 && bytes.size() >= 10)
        expect.Session = static_cast<uint32_t>(bytes[6] | bytes[7] << 8 | bytes[8] << 16 | static_cast<uint32_t>(bytes[9]) << 24);
    expect.Highest = expect.AckHighest = selector >> 1;
    Packet packet;
    if (ReadPacket(bytes, expect, packet) != PacketFault::None) return nullptr;
    if (packet.Session == 0) return "a packet of session 0 was taken";
    std::vector<uint8_t> again;
    switch (packet.Type) {
    case PacketType::Hello: WriteHello(again, packet.Session, packet.Hello); break;
    case PacketType::Refuse: WriteRefuse(again, packet.Session, packet.Refuse); break;
    case PacketType::StateChunk:
        if (packet.Chunk.InputDelay > NetPacket::MostInputDelay || packet.Chunk.Index >= packet.Chunk.Count ||
            packet.Chunk.StateSize > NetPacket::MostStateBytes || packet.Chunk.Bytes.size() > NetPacket::ChunkBytes)
            return "a state chunk out of its ranges was taken";
        WriteStateChunk(again, packet.Session, packet.Chunk);
        break;
    case PacketType::StateAck: WriteStateAck(again, packet.Session, packet.AckedChunks); break;
    case PacketType::Input: {
        const InputPayload& input = packet.Input;
        if (input.InputCount > NetPacket::MostInputs || input.FirstInput == 0 || input.Ack > expect.AckHighest ||
            (input.InputCount > 0 && uint64_t{input.FirstInput} + input.InputCount - 1 > expect.Highest))
            return "inputs outside the window were taken";
        WriteInput(again, packet.Session, input);
        break;
    }
    }
    if (again.size() != bytes.size() || !std::equal(again.begin(), again.end(), bytes.begin()))
        return "a packet taken is not what the writers make of what was read";
    return nullptr;
}

} // namespace fuzz
