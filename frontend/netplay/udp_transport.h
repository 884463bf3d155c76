// The netplay over UDP on plain POSIX sockets: IPv4, and IPv6 where the system has it (a host
// listening on every address takes both on one dual-stack socket). Non-blocking throughout.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frontend/netplay/transport.h"

class UdpTransport final : public Transport {
public:
    ~UdpTransport() override;
    UdpTransport(const UdpTransport&) = delete;
    UdpTransport& operator=(const UdpTransport&) = delete;

    // A socket bound to port (0: one the system picks) on bindAddress (empty: every address);
    // nullptr with the reason in error.
    static std::unique_ptr<UdpTransport> Listen(const std::string& bindAddress, uint16_t port, std::string& error);
    // A socket of the family of the address `host` resolves to (a name, an IPv4 address or an
    // IPv6 one), with that address in peer; nullptr with the reason in error.
    static std::unique_ptr<UdpTransport> Connect(const std::string& host, uint16_t port, NetAddress& peer,
                                                 std::string& error);

    bool Send(const NetAddress& to, std::span<const uint8_t> bytes) override;
    std::optional<std::size_t> Receive(std::span<uint8_t> buffer, NetAddress& from) override;
    std::string Describe(const NetAddress& address) const override;
    // The port the socket is bound to.
    uint16_t LocalPort() const;
    // Waits up to milliseconds for a datagram to arrive (without using the CPU); false on time out.
    bool WaitReadable(int milliseconds) const;

private:
    explicit UdpTransport(int descriptor) : Socket(descriptor) {}
    int Socket;
};

// The netplay's port unless another is given, the player's and the runner's alike.
inline constexpr uint16_t DefaultNetplayPort = 23600;

// "HOST:PORT", "[V6ADDRESS]:PORT" or HOST alone (then defaultPort); false with the reason.
bool SplitHostPort(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port, std::string& error);
