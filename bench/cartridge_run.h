// Runs one of our assembled cartridges the way the headless runner does: the console's load and
// run start, then one console frame (picture and sound) into a HeadlessSurface per frame, with
// the keys of a run of its own (a fixed script of key presses among them). Shared by the
// benchmarks, the bit-identity test, the allocation test and the tests' cartridge runs
// (tests/test_carts_support.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>

#include "tenbrook/console.h"
#include "tenbrook/fnv1a.h"
#include "frontend/display/surface.h"
#include "frontend/input/input_source.h"
#include "frontend/input/key_map.h"
#include "frontend/session/frame_step.h"

namespace cartridge_run {

struct ScriptedKey {
    uint32_t Frame; // applied before this frame, 1-based
    bool Down;
    int VirtualKey;
};

// Both joysticks in every direction with their fire buttons, then Select and Reset: enough to
// steer the kernel's and the game's objects, the paddle, and the console switches.
inline constexpr ScriptedKey KeyScript[] = {
    {20, true, VirtualKey::Right},  {20, true, VirtualKey::W},      {60, false, VirtualKey::Right},
    {60, true, VirtualKey::Down},   {60, true, VirtualKey::Space},  {70, false, VirtualKey::W},
    {70, true, VirtualKey::D},      {100, false, VirtualKey::Down}, {100, false, VirtualKey::Space},
    {100, true, VirtualKey::Left},  {110, false, VirtualKey::D},    {110, true, VirtualKey::Ctrl},
    {140, false, VirtualKey::Left}, {140, true, VirtualKey::Up},    {150, false, VirtualKey::Ctrl},
    {150, true, VirtualKey::S},     {180, false, VirtualKey::Up},   {180, true, VirtualKey::F2},
    {185, false, VirtualKey::F2},   {190, false, VirtualKey::S},    {190, true, VirtualKey::A},
    {200, true, VirtualKey::F3},    {201, false, VirtualKey::F3},   {210, true, VirtualKey::Space},
    {215, false, VirtualKey::Space}, {220, true, VirtualKey::F1},   {225, false, VirtualKey::F1},
    {230, false, VirtualKey::A},    {240, true, VirtualKey::Right}, {260, false, VirtualKey::Right},
};

inline std::string CartridgePath(const std::string& directory, const std::string& name) {
    return directory + "/" + name + ".bin";
}

// A run with keys of its own, stepped frame by frame as the headless runner steps its frames.
class Runner {
public:
    Runner() = default;
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Starts a run of the cartridge loaded as the run loop does: the console's run start, and the
    // input bytes of a console just reset.
    void StartRun() {
        Console::StartRun();
        Live.StartRun();
        Step.Start(FrameSamples::LoopingBuffer);
    }
    // Loads the cartridge and starts a run; false if loading failed.
    bool StartCartridge(const std::string& path) {
        if (!Console::LoadFile(path.c_str()).Loaded()) return false;
        StartRun();
        return true;
    }

    // The run's keys; a key press returns true for Escape, which ends a run.
    bool ApplyKeyDown(int virtualKey) { return Input.Keys.ApplyKeyDown(virtualKey); }
    bool ApplyKeyUp(int virtualKey) { return Input.Keys.ApplyKeyUp(virtualKey); }
    // Applies the script's keys of one frame.
    void ApplyScriptedKeys(uint32_t frame) {
        for (const ScriptedKey& key : KeyScript)
            if (key.Frame == frame) key.Down ? ApplyKeyDown(key.VirtualKey) : ApplyKeyUp(key.VirtualKey);
    }
    // The inputs the keys make now.
    ConsoleInputs CurrentInputs() const { return Input.Combined.Current(); }

    // One whole frame with its sound, with the inputs the keys make now, into the surface that
    // rowTable addresses.
    ConsoleFrame RunFrameWithSound(uint8_t* const* rowTable) { return Step.Run(Live, rowTable); }
    ConsoleFrame RunFrameWithSound(HeadlessSurface& surface) { return RunFrameWithSound(surface.RowTable); }

private:
    PlayerInput Input;
    LiveInput Live{Input.Combined};
    FrameStep Step;
};

// FNV-1a, 64 bits, over pieces of any type in turn.
struct RunningHash {
    uint64_t Value = FnvOffsetBasis;
    void Add(const void* data, std::size_t size) {
        Value = Fnv1a64(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size), Value);
    }
};

} // namespace cartridge_run
