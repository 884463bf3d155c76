/*
 * Moves datagrams between endpoints inside the process by queuing copies stamped with a due time
 * and handing each out once the clock has reached it. A FakeTransport only passes calls on to its
 * network under its own number. A FaultyTransport instead keeps a queue in front of another
 * transport and releases what is due in Pump, which its Send and Receive both run.
 */
#include "frontend/netplay/fake_transport.h"

#include <algorithm>

namespace {

constexpr std::size_t MostHeld = 4096;

} // namespace

NetAddress FakeNetwork::AddressOf(uint8_t number) {
    NetAddress address;
    address.Bytes[0] = number;
    address.Length = 1;
    return address;
}

FakeTransport& FakeNetwork::Endpoint(uint8_t number) {
    auto& endpoint = Endpoints[number];
    if (!endpoint) endpoint = std::make_unique<FakeTransport>(*this, number);
    return *endpoint;
}

// The sender is the key's high byte, so 1 to 2 is 0x0102 and 2 to 1 is 0x0201: each direction has
// its own faults. Setting a link again restarts its schedule from the seed.
void FakeNetwork::SetFaults(uint8_t from, uint8_t to, const LinkFaults& faults) {
    Links.insert_or_assign(static_cast<uint16_t>(from << 8 | to), FaultSchedule(faults));
}

void FakeNetwork::Send(uint8_t from, uint8_t to, std::span<const uint8_t> bytes) {
    ++SentCount;
    // Logged before the faults apply, so a datagram the link loses is still counted and still in
    // SentBy.
    Log[from].emplace_back(bytes.begin(), bytes.end());
    uint64_t delays[2] = {0, 0};
    int copies = 1;
    if (const auto link = Links.find(static_cast<uint16_t>(from << 8 | to)); link != Links.end())
        copies = link->second.Deliveries(delays);
    auto& queue = Queues[to];
    for (int i = 0; i < copies && queue.size() < MostHeld; ++i)
        queue.push_back({Clock.Micros() + delays[i], Order++, from, {bytes.begin(), bytes.end()}});
}

std::optional<std::size_t> FakeNetwork::Receive(uint8_t at, std::span<uint8_t> buffer, NetAddress& from) {
    auto& queue = Queues[at];
    const auto first = std::min_element(queue.begin(), queue.end(), [](const InFlight& a, const InFlight& b) {
        return a.Due != b.Due ? a.Due < b.Due : a.Order < b.Order;
    });
    // The queue is unsorted, so the earliest datagram is searched for; if even that one is not
    // due, none is.
    if (first == queue.end() || first->Due > Clock.Micros()) return std::nullopt;
    // A datagram longer than the buffer is cut to fit and the rest is gone, since the whole entry
    // is erased.
    const std::size_t size = std::min(buffer.size(), first->Bytes.size());
    std::copy_n(first->Bytes.begin(), size, buffer.begin());
    from = AddressOf(first->From);
    queue.erase(first);
    return size;
}

bool FakeTransport::Send(const NetAddress& to, std::span<const uint8_t> bytes) {
    if (to.Length != 1) return false;
    Network.Send(Number, to.Bytes[0], bytes);
    return true;
}

std::optional<std::size_t> FakeTransport::Receive(std::span<uint8_t> buffer, NetAddress& from) {
    return Network.Receive(Number, buffer, from);
}

std::string FakeTransport::Describe(const NetAddress& address) const {
    return "fake:" + std::to_string(address.Length == 1 ? address.Bytes[0] : 0);
}

NetAddress FakeTransport::Address() const { return FakeNetwork::AddressOf(Number); }

bool FaultyTransport::Send(const NetAddress& to, std::span<const uint8_t> bytes) {
    uint64_t delays[2] = {0, 0};
    const int copies = Schedule.Deliveries(delays);
    for (int i = 0; i < copies && Queue.size() < MostHeld; ++i)
        Queue.push_back({Clock.Micros() + delays[i], Order++, to, {bytes.begin(), bytes.end()}});
    // A datagram with no delay is due already and goes out within this call.
    Pump();
    return true;
}

std::optional<std::size_t> FaultyTransport::Receive(std::span<uint8_t> buffer, NetAddress& from) {
    Pump();
    return Inner.Receive(buffer, from);
}

void FaultyTransport::Pump() {
    const uint64_t now = Clock.Micros();
    // Due datagrams go out in the order of their due times.
    std::sort(Queue.begin(), Queue.end(),
              [](const Held& a, const Held& b) { return a.Due != b.Due ? a.Due < b.Due : a.Order < b.Order; });
    // After the sort the due datagrams are a prefix, so sending stops at the first one still to
    // come.
    std::size_t sent = 0;
    for (; sent < Queue.size() && Queue[sent].Due <= now; ++sent) Inner.Send(Queue[sent].To, Queue[sent].Bytes);
    Queue.erase(Queue.begin(), Queue.begin() + static_cast<std::ptrdiff_t>(sent));
}
