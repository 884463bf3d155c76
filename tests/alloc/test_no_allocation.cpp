// Nothing is allocated per instruction, line or frame: every cartridge of ours runs frames with
// sound and scripted keys under a counting global operator new and delete, and after warm-up
// neither is called. Its own executable, since the replaced operators are process-wide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include <array>
#include <memory>

#include "bench/cartridge_run.h"
#include "frontend/netplay/netplay_session.h"

namespace {

// Counted only while armed, so that the test framework's own allocations stay out of it.
bool Armed = false;
unsigned long Allocations = 0;
unsigned long Releases = 0;

// malloc(0) may return null, which would look like a failed allocation, so a request for 0 bytes
// asks for 1. The count goes up before malloc runs, so a failed attempt counts too.
void* Allocate(std::size_t size) {
    if (Armed) ++Allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    if (Armed) ++Allocations;
    const std::size_t a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 40 bytes at alignment 32 become (40 + 31) / 32 * 32 = 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

// Deleting null releases nothing and is not counted. One helper serves every delete form because
// free takes blocks from both malloc and aligned_alloc, and needs neither size nor alignment.
void Release(void* p) {
    if (Armed && p) ++Releases;
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow form must report failure as null, so the bad_alloc thrown by the helper is caught
// here; letting it out of a noexcept function would terminate the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try { return Allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try { return Allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

namespace {

using namespace cartridge_run;

HeadlessSurface Surface;

class NoAllocation : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        Allocations = Releases = 0;
        Armed = false;
    }
    // Disarms even when a test body is left while still armed, so that later tests and the
    // framework are not counted.
    void TearDown() override { Armed = false; }
};

// Shows that the replaced operators are the ones in use and do count; without this, the zeros
// expected by the other tests could simply mean that nothing was counting.
TEST(CountingAllocator, CountsWhileArmed) {
    Allocations = Releases = 0;
    Armed = true;
    // Called as functions: a new-expression paired with its delete may be optimised away.
    ::operator delete(::operator new(16));
    Armed = false;
    EXPECT_EQ(Allocations, 1u);
    EXPECT_EQ(Releases, 1u);
}

TEST_P(NoAllocation, FramesAfterWarmUpAllocateNothing) {
    Runner runner;
    ASSERT_TRUE(runner.StartCartridge(CartridgePath(TENBROOK_CARTRIDGE_DIR, GetParam()))) << GetParam();
    constexpr uint32_t WarmUp = 10, Frames = 300;
    for (uint32_t frame = 1; frame <= WarmUp + Frames; ++frame) {
        // Frames count from 1, so frames 1 to 10 go uncounted and 11 to 310 are the 300 measured
        // ones. Arming comes before the keys, so key handling is measured as well as the frame.
        Armed = frame > WarmUp;
        runner.ApplyScriptedKeys(frame);
        runner.RunFrameWithSound(Surface);
    }
    // Disarmed before the expectations, whose own allocations would otherwise change the counters
    // being compared.
    Armed = false;
    EXPECT_EQ(Allocations, 0u);
    EXPECT_EQ(Releases, 0u);
}

INSTANTIATE_TEST_SUITE_P(OurCartridges, NoAllocation,
                         ::testing::Values("kernel", "game", "sound", "playfield", "objects", "collide",
                                           "long_bankswitch", "long_jam", "long_novsync", "long_rsync",
                                           "long_wsync"),
                         [](const auto& info) { return std::string(info.param); });

// A link between two endpoints in fixed storage, each datagram delivered a few ticks late, so
// that the sides predict wrongly and roll back.
class DelayedLink {
public:
    // The ring does not check for room: a datagram still waiting when 256 more have been sent is
    // overwritten and lost.
    static constexpr std::size_t Slots = 256;
    class End final : public Transport {
    public:
        End(DelayedLink& link, uint8_t number) : Link(link), Number(number) {}
        bool Send(const NetAddress& to, std::span<const uint8_t> bytes) override { return Link.Put(Number, to, bytes); }
        std::optional<std::size_t> Receive(std::span<uint8_t> buffer, NetAddress& from) override {
            return Link.Take(Number, buffer, from);
        }
        std::string Describe(const NetAddress&) const override { return {}; }

    private:
        DelayedLink& Link;
        uint8_t Number;
    };
    // An end's address is its number in a single byte, which Put reads back as the destination.
    // Numbers start at 1, since a To of 0 marks a free slot.
    static NetAddress AddressOf(uint8_t number) {
        NetAddress address;
        address.Bytes[0] = number;
        address.Length = 1;
        return address;
    }
    uint64_t Tick = 0;

private:
    struct Datagram {
        uint64_t Due = 0;
        uint8_t From = 0, To = 0;
        std::size_t Size = 0;
        std::array<uint8_t, NetPacket::MostBytes> Bytes{};
    };
    bool Put(uint8_t from, const NetAddress& to, std::span<const uint8_t> bytes) {
        Datagram& slot = Ring[Written++ % Slots];
        // Written has already been incremented here, so the delays run 4, 5, 6, 3 ticks and
        // repeat. Of four datagrams sent in one tick the last falls due first, so order is not
        // kept. Bytes past MostBytes are cut off.
        slot = {Tick + 3 + Written % 4, from, to.Bytes[0], std::min(bytes.size(), slot.Bytes.size()), {}};
        std::copy_n(bytes.begin(), slot.Size, slot.Bytes.begin());
        return true;
    }
    // Returns the first due datagram in slot order, not the one due earliest, and frees its slot
    // through To = 0. The buffer must have room for the datagram's whole size, since the copy is
    // bounded by that alone.
    std::optional<std::size_t> Take(uint8_t at, std::span<uint8_t> buffer, NetAddress& from) {
        for (Datagram& slot : Ring) {
            if (slot.To != at || slot.Due > Tick) continue;
            slot.To = 0;
            from = AddressOf(slot.From);
            std::copy_n(slot.Bytes.begin(), slot.Size, buffer.begin());
            return slot.Size;
        }
        return std::nullopt;
    }
    std::array<Datagram, Slots> Ring{};
    uint64_t Written = 0;
};

// A stick that changes every few frames.
class ChangingInput final : public InputSource {
public:
    explicit ChangingInput(uint32_t period) : Period(period) {}
    // Depends on the frame number alone, so asking again for a frame gives the same inputs. With
    // period 7, Swcha is 0xBF for frames 0 to 6 and 0x7F for 7 to 13, while Inpt4 is 0x00 for 0 to
    // 6 and 0x80 for 7 to 20.
    ConsoleInputs InputsFor(uint32_t frame) override {
        ConsoleInputs inputs;
        inputs.Swcha = static_cast<uint8_t>(frame / Period % 2 ? 0x7F : 0xBF);
        inputs.Inpt4 = static_cast<uint8_t>(frame / Period % 3 ? 0x80 : 0x00);
        return inputs;
    }

private:
    uint32_t Period;
};

TEST(NetplayNoAllocation, FramesWithRollbacksAllocateNothing) {
    Runner runner;
    ASSERT_TRUE(runner.StartCartridge(CartridgePath(TENBROOK_CARTRIDGE_DIR, "game")));
    auto link = std::make_unique<DelayedLink>();
    DelayedLink::End hostEnd(*link, 1), joinerEnd(*link, 2);
    NetplayConfig hostConfig, joinerConfig;
    joinerConfig.Role = NetplayRole::Join;
    joinerConfig.Peer = DelayedLink::AddressOf(1);
    // Different periods make the two sides change at different frames, so neither side's input
    // matches the other's for long.
    ChangingInput hostKeys(7), joinerKeys(11);
    static HeadlessSurface joinerSurface;
    NetplaySession host(hostEnd, hostConfig, hostKeys, Surface.RowTable);
    NetplaySession joiner(joinerEnd, joinerConfig, joinerKeys, joinerSurface.RowTable);
    // Both sessions run on the one Console, so each side's machine is kept in a snapshot of its
    // own. Both start from the same state, taken just after the cartridge was started.
    auto hostMachine = std::make_unique<ConsoleSnapshot>(), joinerMachine = std::make_unique<ConsoleSnapshot>();
    Console::TakeSnapshot(*hostMachine);
    Console::TakeSnapshot(*joinerMachine);
    constexpr int WarmUp = 200, Ticks = 600;
    Allocations = Releases = 0;
    for (int tick = 0; tick < WarmUp + Ticks; ++tick) {
        // Ticks count from 0: 0 to 199 are warm-up and 200 to 799 are measured, snapshots
        // included.
        Armed = tick >= WarmUp;
        // A made-up clock with even steps keeps the run independent of real time.
        const uint64_t now = 1'000'000 + static_cast<uint64_t>(tick) * 16'700;
        // Restore, tick and take must stay together for each side; otherwise one session would
        // advance the machine the other left behind.
        Console::RestoreSnapshot(*hostMachine);
        host.Tick(now);
        Console::TakeSnapshot(*hostMachine);
        Console::RestoreSnapshot(*joinerMachine);
        joiner.Tick(now);
        Console::TakeSnapshot(*joinerMachine);
        // Moves on only after both sides have ticked, so they share one link time and a datagram
        // waits at least three rounds.
        ++link->Tick;
    }
    Armed = false;
    // The zeros below mean something only if the sessions really played: both must still be
    // running, some frames must have been rerun, and the joiner must have confirmed more than 500
    // frames in the 800 ticks.
    ASSERT_EQ(host.Phase(), NetplayPhase::Running) << host.EndMessage();
    ASSERT_EQ(joiner.Phase(), NetplayPhase::Running) << joiner.EndMessage();
    EXPECT_GT(host.Stats().FramesRerun + joiner.Stats().FramesRerun, 0u);
    EXPECT_GT(joiner.ConfirmedFrame(), 500u);
    EXPECT_EQ(Allocations, 0u);
    EXPECT_EQ(Releases, 0u);
}

} // namespace
