// The netplay's way to the other side: datagrams to and from addresses, never blocking. The UDP
// transport carries them over the network; the tests' fake one through a simulated network; the
// faulty one wraps either and delays and drops what is sent, for trying a bad connection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// An address as the transport knows it (a sockaddr for UDP, a number for the fake), compared
// byte for byte.
struct NetAddress {
    std::array<uint8_t, 28> Bytes{};
    uint8_t Length = 0;
    friend bool operator==(const NetAddress&, const NetAddress&) = default;
};

// Microseconds on a clock that only goes forwards: the steady clock, or a test's simulated one.
class NetClock {
public:
    virtual ~NetClock() = default;
    virtual uint64_t Micros() const = 0;
};

class Transport {
public:
    virtual ~Transport() = default;
    // Sends one datagram; false when the system refused it at once (it is lost like any other).
    virtual bool Send(const NetAddress& to, std::span<const uint8_t> bytes) = 0;
    // The next datagram waiting, its size (bytes beyond buffer are cut off) and sender; nothing
    // when none waits.
    virtual std::optional<std::size_t> Receive(std::span<uint8_t> buffer, NetAddress& from) = 0;
    // Lets a transport that holds datagrams back send those that are due.
    virtual void Pump() {}
    // The address as a person reads it ("127.0.0.1:23600").
    virtual std::string Describe(const NetAddress& address) const = 0;
};
