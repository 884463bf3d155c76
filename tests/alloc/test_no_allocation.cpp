// Nothing is allocated per instruction, line or frame: every cartridge of ours runs frames with
// sound and scripted keys under a counting global operator new and delete, and after warm-up
// neither is called. Its own executable, since the replaced operators are process-wide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "bench/cartridge_run.h"

namespace {

// Counted only while armed, so that the test framework's own allocations stay out of it.
bool Armed = false;
unsigned long Allocations = 0;
unsigned long Releases = 0;

void* Allocate(std::size_t size) {
    if (Armed) ++Allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    if (Armed) ++Allocations;
    const std::size_t a = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

void Release(void* p) {
    if (Armed && p) ++Releases;
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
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
    void TearDown() override { Armed = false; }
};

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
        Armed = frame > WarmUp;
        runner.ApplyScriptedKeys(frame);
        runner.RunFrameWithSound(Surface);
    }
    Armed = false;
    EXPECT_EQ(Allocations, 0u);
    EXPECT_EQ(Releases, 0u);
}

INSTANTIATE_TEST_SUITE_P(OurCartridges, NoAllocation,
                         ::testing::Values("kernel", "game", "sound", "playfield", "objects", "collide",
                                           "long_bankswitch", "long_jam", "long_novsync", "long_rsync",
                                           "long_wsync"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
