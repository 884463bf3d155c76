/*
 * Moves datagrams over non-blocking UDP sockets and translates between the system's socket
 * addresses and the compact NetAddress. Listen binds a socket, Connect opens one and resolves the
 * peer; Send and Receive then work on that descriptor. Received addresses pass through AddressOf
 * and Unmapped, outgoing ones through SocketAddressOf, and these three must agree on one byte
 * layout: family in bytes 0-1, port in 2-3, address from 4 on. The descriptor is the object's
 * whole state.
 */
#include "frontend/netplay/udp_transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

// Reads errno, so it has to run straight after the failed call, before another system call can
// change it.
std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Returns the descriptor, which the caller then owns, or a negative number with error filled in.
// On success error is left as it was.
int OpenSocket(int family, std::string& error) {
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) error = SystemError("cannot open a UDP socket");
    return fd;
}

// The port stays in network byte order. A family other than IPv4 or IPv6 gives Length 0, which
// SocketAddressOf later refuses. Unused bytes keep their zeros, which matters because NetAddress
// compares the whole array.
NetAddress AddressOf(const sockaddr* address, socklen_t length) {
    NetAddress out;
    // Only what identifies the sender: the family, the port and the address.
    if (address->sa_family == AF_INET) {
        // Copied into a properly typed local instead of cast, so neither alignment nor aliasing is
        // a concern; the same is done wherever a sockaddr changes type here.
        sockaddr_in v4{};
        std::memcpy(&v4, address, sizeof v4);
        out.Length = 8;
        std::memcpy(out.Bytes.data(), &v4.sin_family, 2);
        std::memcpy(out.Bytes.data() + 2, &v4.sin_port, 2);
        std::memcpy(out.Bytes.data() + 4, &v4.sin_addr, 4);
    } else if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, address, sizeof v6);
        out.Length = 20;
        std::memcpy(out.Bytes.data(), &v6.sin6_family, 2);
        std::memcpy(out.Bytes.data() + 2, &v6.sin6_port, 2);
        std::memcpy(out.Bytes.data() + 4, &v6.sin6_addr, 16);
    }
    return out;
}

// The socket address of a NetAddress; its length (0 for none).
socklen_t SocketAddressOf(const NetAddress& address, sockaddr_storage& out) {
    out = {};
    sa_family_t family = 0;
    // With fewer than two bytes there is no family to read; it stays 0 and matches neither case
    // below.
    if (address.Length >= 2) std::memcpy(&family, address.Bytes.data(), 2);
    if (family == AF_INET && address.Length == 8) {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        std::memcpy(&v4.sin_port, address.Bytes.data() + 2, 2);
        std::memcpy(&v4.sin_addr, address.Bytes.data() + 4, 4);
        std::memcpy(&out, &v4, sizeof v4);
        return sizeof v4;
    }
    if (family == AF_INET6 && address.Length == 20) {
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        std::memcpy(&v6.sin6_port, address.Bytes.data() + 2, 2);
        std::memcpy(&v6.sin6_addr, address.Bytes.data() + 4, 16);
        std::memcpy(&out, &v6, sizeof v6);
        return sizeof v6;
    }
    return 0;
}

// An IPv4 sender on a dual-stack socket comes as ::ffff:a.b.c.d; it is kept as IPv4 so that it
// compares equal to the address the joiner resolved.
NetAddress Unmapped(const NetAddress& address) {
    static constexpr uint8_t prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    sa_family_t family = 0;
    std::memcpy(&family, address.Bytes.data(), 2);
    if (family != AF_INET6 || address.Length != 20 || std::memcmp(address.Bytes.data() + 4, prefix, 12) != 0) return address;
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    std::memcpy(&v4.sin_port, address.Bytes.data() + 2, 2);
    std::memcpy(&v4.sin_addr, address.Bytes.data() + 16, 4);
    // Built through AddressOf so that the result has the same bytes and Length 8 as an IPv4
    // address from the resolver.
    return AddressOf(reinterpret_cast<const sockaddr*>(&v4), sizeof v4);
}

} // namespace

// Copying is deleted, so one object owns the descriptor and it is closed once.
UdpTransport::~UdpTransport() {
    if (Socket >= 0) ::close(Socket);
}

// Success is told by the returned pointer, not by error: a candidate that failed before another
// one worked may have left its message there.
std::unique_ptr<UdpTransport> UdpTransport::Listen(const std::string& bindAddress, uint16_t port, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    const std::string service = std::to_string(port);
    addrinfo* found = nullptr;
    // Every address: a dual-stack IPv6 socket where the system has IPv6, else IPv4.
    if (bindAddress.empty()) {
        // A failure here is not reported, since the getaddrinfo path below still gets its turn.
        std::string ignored;
        if (const int fd = OpenSocket(AF_INET6, ignored); fd >= 0) {
            // IPV6_V6ONLY has to be turned off before bind; with it on, the socket would take no
            // IPv4 datagrams.
            const int off = 0;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
            sockaddr_in6 any{};
            any.sin6_family = AF_INET6;
            any.sin6_port = htons(port);
            any.sin6_addr = in6addr_any;
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0)
                return std::unique_ptr<UdpTransport>(new UdpTransport(fd));
            ::close(fd);
        }
    }
    // A null host together with AI_PASSIVE yields the wildcard addresses. AI_NUMERICSERV skips the
    // service name lookup, as service is always a number.
    if (const int status = ::getaddrinfo(bindAddress.empty() ? nullptr : bindAddress.c_str(), service.c_str(), &hints, &found);
        status != 0) {
        error = "cannot use the address '" + bindAddress + "': " + ::gai_strerror(status);
        return nullptr;
    }
    std::unique_ptr<UdpTransport> opened;
    // Stops at the first address that binds. If none does, error holds the last failure.
    for (const addrinfo* a = found; a && !opened; a = a->ai_next) {
        const int fd = OpenSocket(a->ai_family, error);
        if (fd < 0) continue;
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0) {
            opened.reset(new UdpTransport(fd));
        } else {
            // The message is made before close, which could overwrite errno.
            error = SystemError(("cannot listen on port " + service).c_str());
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return opened;
}

// Nothing is sent and the socket is not tied to the peer: the caller passes peer to Send, and
// Receive takes datagrams from other senders too.
std::unique_ptr<UdpTransport> UdpTransport::Connect(const std::string& host, uint16_t port, NetAddress& peer,
                                                    std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); status != 0) {
        error = "cannot find the host '" + host + "': " + ::gai_strerror(status);
        return nullptr;
    }
    std::unique_ptr<UdpTransport> opened;
    for (const addrinfo* a = found; a && !opened; a = a->ai_next) {
        // AddressOf can represent just these two families.
        if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
        const int fd = OpenSocket(a->ai_family, error);
        if (fd < 0) continue;
        // Left unbound; the system assigns a local port at the first send.
        opened.reset(new UdpTransport(fd));
        peer = AddressOf(a->ai_addr, a->ai_addrlen);
    }
    ::freeaddrinfo(found);
    // A message from OpenSocket is more exact and is kept; this one serves when no entry had a
    // usable family.
    if (!opened && error.empty()) error = "the host '" + host + "' has no IPv4 or IPv6 address";
    return opened;
}

bool UdpTransport::Send(const NetAddress& to, std::span<const uint8_t> bytes) {
    sockaddr_storage address;
    socklen_t length = SocketAddressOf(to, address);
    if (length == 0) return false;
    // A dual-stack socket reaches an IPv4 peer through its mapped address.
    sockaddr_storage own{};
    // An IPv6 socket cannot send to a plain sockaddr_in, so the socket's own family decides
    // whether the address needs mapping.
    socklen_t ownLength = sizeof own;
    if (address.ss_family == AF_INET && ::getsockname(Socket, reinterpret_cast<sockaddr*>(&own), &ownLength) == 0 &&
        own.ss_family == AF_INET6) {
        sockaddr_in v4{};
        std::memcpy(&v4, &address, sizeof v4);
        sockaddr_in6 mapped{};
        mapped.sin6_family = AF_INET6;
        mapped.sin6_port = v4.sin_port;
        uint8_t* bytes6 = reinterpret_cast<uint8_t*>(&mapped.sin6_addr);
        bytes6[10] = 0xFF;
        bytes6[11] = 0xFF;
        std::memcpy(bytes6 + 12, &v4.sin_addr, 4);
        std::memcpy(&address, &mapped, sizeof mapped);
        length = sizeof mapped;
    }
    // A full send buffer gives -1 instead of waiting, so the result is false and the datagram is
    // not queued for later.
    return ::sendto(Socket, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&address), length) ==
           static_cast<ssize_t>(bytes.size());
}

std::optional<std::size_t> UdpTransport::Receive(std::span<uint8_t> buffer, NetAddress& from) {
    // A bounded number of tries: an error datagram (a port unreachable) is skipped.
    for (int attempt = 0; attempt < 16; ++attempt) {
        sockaddr_storage address{};
        // Reset for each attempt because recvfrom overwrites it with the sender's address length.
        socklen_t length = sizeof address;
        // MSG_TRUNC makes the call return the datagram's full size even when it did not fit: 1500
        // bytes into a buffer of 1200 give 1500, which the min below brings down to 1200.
        const ssize_t got = ::recvfrom(Socket, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&address), &length);
        // Zero is a real, empty datagram and is returned as size 0, distinct from nullopt.
        if (got >= 0) {
            from = Unmapped(AddressOf(reinterpret_cast<const sockaddr*>(&address), length));
            return std::min(static_cast<std::size_t>(got), buffer.size());
        }
        // An empty queue (EAGAIN) ends here as well as real failures; the caller sees both as
        // nothing waiting.
        if (errno != ECONNREFUSED && errno != EINTR) return std::nullopt;
    }
    return std::nullopt;
}

std::string UdpTransport::Describe(const NetAddress& address) const {
    sockaddr_storage socketAddress;
    if (SocketAddressOf(address, socketAddress) == 0) return "?";
    // INET6_ADDRSTRLEN is long enough for the IPv4 form too.
    char text[INET6_ADDRSTRLEN] = {};
    if (socketAddress.ss_family == AF_INET) {
        sockaddr_in v4{};
        std::memcpy(&v4, &socketAddress, sizeof v4);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        std::string shown = text;
        shown += ":";
        shown += std::to_string(ntohs(v4.sin_port));
        return shown;
    }
    sockaddr_in6 v6{};
    std::memcpy(&v6, &socketAddress, sizeof v6);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    // Brackets keep the port apart from the address's own colons, as in [::1]:23600, a form
    // SplitHostPort reads back.
    std::string shown = "[";
    shown += text;
    shown += "]:";
    shown += std::to_string(ntohs(v6.sin6_port));
    return shown;
}

// Tells which port the system picked after Listen with port 0. It returns 0 when the socket cannot
// be queried.
uint16_t UdpTransport::LocalPort() const {
    sockaddr_storage own{};
    socklen_t length = sizeof own;
    if (::getsockname(Socket, reinterpret_cast<sockaddr*>(&own), &length) != 0) return 0;
    if (own.ss_family == AF_INET) {
        sockaddr_in v4{};
        std::memcpy(&v4, &own, sizeof v4);
        return ntohs(v4.sin_port);
    }
    sockaddr_in6 v6{};
    std::memcpy(&v6, &own, sizeof v6);
    return ntohs(v6.sin6_port);
}

// A signal or a poll failure also gives false, and a negative time waits without limit. True can
// mean a pending socket error, so Receive may still return nothing.
bool UdpTransport::WaitReadable(int milliseconds) const {
    pollfd one{Socket, POLLIN, 0};
    return ::poll(&one, 1, milliseconds) > 0;
}

bool SplitHostPort(const std::string& text, uint16_t defaultPort, std::string& host, uint16_t& port, std::string& error) {
    std::string portText;
    if (!text.empty() && text.front() == '[') {
        // For "[::1]:7000" close is 4: the host is the 3 characters from 1, "::1", and the port
        // text starts at 6.
        const std::size_t close = text.find(']');
        if (close == std::string::npos || (close + 1 < text.size() && text[close + 1] != ':')) {
            error = "'" + text + "' is not [ADDRESS]:PORT";
            return false;
        }
        host = text.substr(1, close - 1);
        if (close + 1 < text.size()) portText = text.substr(close + 2);
        else portText = std::to_string(defaultPort);
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos && text.find(':') == colon) {
        // Exactly one colon separates host and port. Two or more, as in "::1", mean a bare IPv6
        // address with the default port.
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    } else {
        host = text; // a name, an IPv4 address, or a bare IPv6 address
        portText = std::to_string(defaultPort);
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // Comparing end with the text's end refuses trailing characters such as "80x", and "host:"
    // fails on its empty port. Port 0 passes. On failure host may already be changed, port is not.
    if (host.empty() || portText.empty() || ec != std::errc() || end != portText.data() + portText.size() || value > 65535) {
        error = "'" + text + "' is not HOST:PORT with a port from 0 to 65535";
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}
