// Faults of a link under a seed: each datagram sent is lost, or delivered after a delay with
// jitter, and sometimes twice; datagrams whose delays cross arrive out of order. The same seed
// gives the same faults, so a failing schedule is run again as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct LinkFaults {
    uint32_t DelayMs = 0;
    uint32_t JitterMs = 0;       // the delay varies by up to this either way
    uint32_t LossPercent = 0;    // 0-100
    uint32_t DuplicatePercent = 0;
    uint64_t Seed = 1;
    bool Any() const { return DelayMs || JitterMs || LossPercent || DuplicatePercent; }
};

// "delay=MS,jitter=MS,loss=PERCENT,seed=S" (any of them, in any order; dup=PERCENT too); false
// with the reason in error.
bool ParseLinkFaults(std::string_view text, LinkFaults& faults, std::string& error);

class FaultSchedule {
public:
    explicit FaultSchedule(const LinkFaults& faults);
    // How many copies of a datagram arrive (0, 1 or 2) and their delays in microseconds.
    int Deliveries(uint64_t (&delaysMicros)[2]);

private:
    uint64_t Next();
    uint32_t Below(uint32_t bound) { return bound ? static_cast<uint32_t>(Next() % bound) : 0; }
    uint64_t DelayMicros();

    LinkFaults Faults;
    uint64_t State;
};
