/*
 * Reads a link's faults from text and turns them into a repeatable series of losses, delays and
 * duplicates. Each decision draws from one generator state, so the result depends on the seed and
 * on the order of the calls.
 */
#include "frontend/netplay/fault_schedule.h"

#include <charconv>

namespace {

bool ParseNumber(std::string_view text, uint64_t most, uint64_t& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "12x" stops early and fails, and a number too big for 64 bits
    // is reported by from_chars.
    return ec == std::errc() && end == text.data() + text.size() && value <= most;
}

} // namespace

bool ParseLinkFaults(std::string_view text, LinkFaults& faults, std::string& error) {
    faults = {};
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const std::size_t equals = item.find('=');
        const std::string_view name = item.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view{} : item.substr(equals + 1);
        uint64_t number = 0;
        const bool percent = name == "loss" || name == "dup";
        // With jitter at most 60,000 ms, the range DelayMicros draws from is at most 120,000,001,
        // which fits 32 bits.
        const uint64_t most = name == "seed" ? UINT64_MAX : percent ? 100 : 60'000;
        if (!ParseNumber(value, most, number) ||
            (name != "delay" && name != "jitter" && name != "loss" && name != "dup" && name != "seed")) {
            error = "--net-faults needs delay=MS,jitter=MS,loss=PERCENT,seed=S, not '" + std::string(item) + "'";
            return false;
        }
        if (name == "seed")
            faults.Seed = number;
        else
            (name == "delay" ? faults.DelayMs : name == "jitter" ? faults.JitterMs : name == "loss" ? faults.LossPercent
                                                                                       : faults.DuplicatePercent) =
                static_cast<uint32_t>(number);
    }
    return true;
}

FaultSchedule::FaultSchedule(const LinkFaults& faults) : Faults(faults), State(faults.Seed ^ 0x9E3779B97F4A7C15ull) {}

// SplitMix64: the same numbers for a seed on every system.
uint64_t FaultSchedule::Next() {
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t FaultSchedule::DelayMicros() {
    // Jitter 5 draws 0 to 10,000 and subtracts 5,000, giving -5,000 to 5,000 microseconds. With a
    // delay of 2 ms the sum can reach -3,000, which becomes 0.
    const int64_t jitter = Faults.JitterMs ? static_cast<int64_t>(Below(2 * Faults.JitterMs * 1000 + 1)) -
                                                 static_cast<int64_t>(Faults.JitterMs) * 1000
                                           : 0;
    const int64_t delay = static_cast<int64_t>(Faults.DelayMs) * 1000 + jitter;
    return delay > 0 ? static_cast<uint64_t>(delay) : 0;
}

int FaultSchedule::Deliveries(uint64_t (&delaysMicros)[2]) {
    // The draw is 0 to 99, so 0 percent never loses a datagram and 100 percent loses each one.
    if (Below(100) < Faults.LossPercent) return 0;
    delaysMicros[0] = DelayMicros();
    if (Below(100) >= Faults.DuplicatePercent) return 1;
    // The second copy draws its own delay and may arrive before the first.
    delaysMicros[1] = DelayMicros();
    return 2;
}
