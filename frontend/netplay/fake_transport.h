// A simulated network for the tests: endpoints at numbered addresses exchange datagrams on a
// simulated clock, each link with its own faults under a seed. Nothing leaves the process.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "frontend/netplay/fault_schedule.h"
#include "frontend/netplay/transport.h"

class SimulatedClock final : public NetClock {
public:
    uint64_t Micros() const override { return Now; }
    void Advance(uint64_t micros) { Now += micros; }

private:
    uint64_t Now = 1'000'000;
};

class FakeNetwork;

class FakeTransport final : public Transport {
public:
    FakeTransport(FakeNetwork& network, uint8_t number) : Network(network), Number(number) {}
    bool Send(const NetAddress& to, std::span<const uint8_t> bytes) override;
    std::optional<std::size_t> Receive(std::span<uint8_t> buffer, NetAddress& from) override;
    std::string Describe(const NetAddress& address) const override;
    NetAddress Address() const;

private:
    FakeNetwork& Network;
    uint8_t Number;
};

class FakeNetwork {
public:
    explicit FakeNetwork(const SimulatedClock& clock) : Clock(clock) {}
    // The endpoint at address number (1, 2, ...); it lives as long as the network.
    FakeTransport& Endpoint(uint8_t number);
    // Faults of the datagrams sent from one endpoint to another (none unless set).
    void SetFaults(uint8_t from, uint8_t to, const LinkFaults& faults);
    static NetAddress AddressOf(uint8_t number);
    uint64_t Sent() const { return SentCount; }
    // Datagrams on their way to an endpoint.
    std::size_t InFlightTo(uint8_t number) { return Queues[number].size(); }
    // Every datagram an endpoint sent, in order, for a test that replays or copies them.
    const std::vector<std::vector<uint8_t>>& SentBy(uint8_t number) { return Log[number]; }

private:
    friend class FakeTransport;
    struct InFlight {
        uint64_t Due;
        uint64_t Order; // ties keep the order sent
        uint8_t From;
        std::vector<uint8_t> Bytes;
    };
    void Send(uint8_t from, uint8_t to, std::span<const uint8_t> bytes);
    std::optional<std::size_t> Receive(uint8_t at, std::span<uint8_t> buffer, NetAddress& from);

    const SimulatedClock& Clock;
    std::map<uint8_t, std::unique_ptr<FakeTransport>> Endpoints;
    std::map<uint16_t, FaultSchedule> Links;
    std::map<uint8_t, std::vector<InFlight>> Queues;
    std::map<uint8_t, std::vector<std::vector<uint8_t>>> Log;
    uint64_t Order = 0;
    uint64_t SentCount = 0;
};

// Wraps a transport: what is sent goes out after the link's delay, or not at all, as the faults
// say (at most 4,096 datagrams held; beyond that a datagram is lost).
class FaultyTransport final : public Transport {
public:
    FaultyTransport(Transport& inner, const NetClock& clock, const LinkFaults& faults)
        : Inner(inner), Clock(clock), Schedule(faults) {}
    bool Send(const NetAddress& to, std::span<const uint8_t> bytes) override;
    std::optional<std::size_t> Receive(std::span<uint8_t> buffer, NetAddress& from) override;
    void Pump() override;
    std::string Describe(const NetAddress& address) const override { return Inner.Describe(address); }
    // Datagrams held back, not yet sent.
    std::size_t Holding() const { return Queue.size(); }

private:
    struct Held {
        uint64_t Due;
        uint64_t Order;
        NetAddress To;
        std::vector<uint8_t> Bytes;
    };
    Transport& Inner;
    const NetClock& Clock;
    FaultSchedule Schedule;
    std::vector<Held> Queue;
    uint64_t Order = 0;
};
