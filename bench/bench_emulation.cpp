// Speed of the emulation: whole frames with sound per cartridge, instructions of a CPU-bound
// loop, and scanlines of a busy line; and what keeping a frame's state costs beside a frame: the
// rewind ring's store (under 2 % of Frame/kernel's time, as the player stores one every frame)
// and a whole console state with its checksum.
#include <benchmark/benchmark.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench/cartridge_run.h"
#include "tenbrook/register_addresses.h"
#include "tenbrook/console_state.h"
#include "tenbrook/measure.h"
#include "frontend/session/rewind_ring.h"

namespace {

using namespace cartridge_run;

HeadlessSurface Surface;

// Frames before timing, so that every cartridge is past its start-up code.
constexpr uint32_t WarmUpFrames = 30;

// Starts the cartridge and runs its warm-up frames with the key script; the number of frames
// run, or nothing (the benchmark skipped) when it does not load.
std::optional<uint32_t> StartWarmedUp(benchmark::State& state, Runner& run, const std::string& cartridge) {
    if (!run.StartCartridge(CartridgePath(TENBROOK_CARTRIDGE_DIR, cartridge))) {
        state.SkipWithError(("cannot load " + cartridge).c_str());
        return std::nullopt;
    }
    uint32_t frame = 0;
    for (; frame < WarmUpFrames; ++frame) {
        run.ApplyScriptedKeys(frame + 1);
        run.RunFrameWithSound(Surface);
    }
    return frame;
}

// Starts the cartridge and runs its warm-up frames without keys; false (the benchmark skipped)
// when it does not load.
bool StartIdle(benchmark::State& state, Runner& run, const std::string& cartridge) {
    if (!run.StartCartridge(CartridgePath(TENBROOK_CARTRIDGE_DIR, cartridge))) {
        state.SkipWithError(("cannot load " + cartridge).c_str());
        return false;
    }
    for (uint32_t frame = 1; frame <= WarmUpFrames; ++frame) run.RunFrameWithSound(Surface);
    return true;
}

void WholeFrames(benchmark::State& state, const std::string& cartridge) {
    Runner run;
    const std::optional<uint32_t> warm = StartWarmedUp(state, run, cartridge);
    if (!warm) return;
    uint32_t frame = *warm;
    for (auto _ : state) {
        // The key script repeats every 300 frames.
        run.ApplyScriptedKeys(frame % 300 + 1);
        ++frame;
        benchmark::DoNotOptimize(run.RunFrameWithSound(Surface));
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

// RAM and ROM only, no TIA or RIOT access: LDA/ADC/STA zero page, an inner INX/BNE loop,
// INC zero page, an indexed ROM read and a JMP.
constexpr uint8_t CpuLoop[] = {
    0xA5, 0x80,       // F000 LDA $80
    0x18,             // F002 CLC
    0x69, 0x01,       // F003 ADC #1
    0x85, 0x80,       // F005 STA $80
    0xE8,             // F007 INX
    0xD0, 0xF6,       // F008 BNE $F000
    0xE6, 0x81,       // F00A INC $81
    0xBD, 0x00, 0xF1, // F00C LDA $F100,X
    0x4C, 0x00, 0xF0, // F00F JMP $F000
};

void CpuInstructions(benchmark::State& state) {
    Measure::LoadProgram(CpuLoop);
    constexpr int Batch = 1000;
    for (auto _ : state) Measure::RunInstructions(Batch);
    benchmark::DoNotOptimize(Console::Ram()[0]);
    state.counters["ips"] = benchmark::Counter(static_cast<double>(state.iterations()) * Batch,
                                               benchmark::Counter::kIsRate);
}

// A line with every object on it and colour writes in mid-line, ending in WSYNC.
constexpr uint8_t BusyLine[] = {
    0xA5, 0x80,       // F000 LDA $80
    0x85, COLUBK,     // F002 STA COLUBK
    0xE6, 0x80,       // F004 INC $80
    0xEA, 0xEA, 0xEA, // F006 NOP x3
    0x85, COLUPF,     // F009 STA COLUPF
    0xEA, 0xEA,       // F00B NOP x2
    0x85, COLUP0,     // F00D STA COLUP0
    0x85, WSYNC,      // F00F STA WSYNC
    0x4C, 0x00, 0xF0, // F011 JMP $F000
};

// Every object's size, colour and graphics, then the objects placed by resets at these cycles.
constexpr Measure::TiaWrite BusyLineRegisters[] = {
    {NUSIZ0, 0x03}, {NUSIZ1, 0x25}, {COLUP0, 0x1E}, {COLUP1, 0x86}, {COLUPF, 0xC6},
    {COLUBK, 0x90}, {CTRLPF, 0x31}, {PF0, 0xF0},    {PF1, 0x81},    {PF2, 0x5A},
    {GRP0, 0xA5},   {GRP1, 0x3C},   {ENAM0, 0x02},  {ENAM1, 0x02},  {ENABL, 0x02},
    {RESP0, 0, 40}, // pixel 57
    {RESP1, 0, 60}, // pixel 117
    {RESM0, 0, 30}, // pixel 26
    {RESM1, 0, 50}, // pixel 86
    {RESBL, 0, 45}, // pixel 71
};

void Scanlines(benchmark::State& state) {
    Measure::SetUpLine(BusyLine, BusyLineRegisters);
    for (auto _ : state) benchmark::DoNotOptimize(Measure::RenderLine());
    benchmark::DoNotOptimize(Measure::LinePixels()[0]);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
// One store into a ring of 60 seconds, every entry in turn, as the player's frames fill it.
void RewindStore(benchmark::State& state) {
    Runner run;
    if (!StartIdle(state, run, "kernel")) return;
    static RewindRing ring;
    const RewindFrame given;
    for (std::size_t i = 0; i < ring.Capacity(); ++i) ring.Push(given); // every page touched once
    for (auto _ : state) ring.Push(given);
    state.counters["ring_bytes"] = static_cast<double>(ring.MemoryBytes());
}

// Frame/kernel with the store before each frame, as the player runs: the store's cost among the
// frame's own use of the caches.
void FramesWithRewindStore(benchmark::State& state) {
    Runner run;
    const std::optional<uint32_t> warm = StartWarmedUp(state, run, "kernel");
    if (!warm) return;
    static RewindRing ring;
    uint32_t frame = *warm;
    for (auto _ : state) {
        run.ApplyScriptedKeys(frame % 300 + 1);
        ++frame;
        const RewindFrame given{run.CurrentInputs()};
        ring.Push(given);
        benchmark::DoNotOptimize(Console::RunFrame(given.Inputs, Surface.RowTable, given.Samples));
    }
}

void SaveConsoleState(benchmark::State& state) {
    Runner run;
    if (!StartIdle(state, run, "kernel")) return;
    std::vector<uint8_t> buffer(StateFormat::Size);
    for (auto _ : state) {
        Console::SaveStateTo(std::span<uint8_t, StateFormat::Size>(buffer.data(), StateFormat::Size));
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["state_bytes"] = static_cast<double>(StateFormat::Size);
}

// Our cartridges that look like games; the long-run checks are left to the tests.
const char* const FrameCartridges[] = {"kernel", "game", "sound", "playfield", "objects", "collide"};

const bool Registered = [] {
    for (const char* name : FrameCartridges)
        benchmark::RegisterBenchmark((std::string("Frame/") + name).c_str(), WholeFrames, std::string(name));
    benchmark::RegisterBenchmark("CpuInstructions", CpuInstructions);
    benchmark::RegisterBenchmark("RenderScanline", Scanlines);
    benchmark::RegisterBenchmark("RewindStore", RewindStore);
    benchmark::RegisterBenchmark("Frame/kernel+RewindStore", FramesWithRewindStore);
    benchmark::RegisterBenchmark("SaveConsoleState", SaveConsoleState);
    return true;
}();

} // namespace

BENCHMARK_MAIN();
