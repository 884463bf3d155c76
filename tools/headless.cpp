// tenbrook-headless: runs a cartridge for a number of frames without a window or sound device,
// and writes what it produced (picture, sound, RAM) for tests, benchmarks and inspection.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "tenbrook/console.h"
#include "frontend/display/surface.h"
#include "frontend/files/recording.h"
#include "frontend/files/state_file.h"
#include "frontend/files/state_folder.h"
#include "frontend/input/input_source.h"
#include "frontend/input/key_map.h"
#include "frontend/session/frame_step.h"
#include "tools/headless_netplay.h"
#include "tools/headless_options.h"
#include "tools/headless_outputs.h"

namespace {

// The statuses the usage documents.
constexpr int ExitDone = 0;
constexpr int ExitLoadFailed = 1; // the cartridge, the state or the recording
constexpr int ExitUsage = 2;
constexpr int ExitOutputFailed = 3;

HeadlessSurface Surface;

void Say(const std::string& message) { std::fprintf(stderr, "tenbrook-headless: %s\n", message.c_str()); }

// The arguments; a status when the run ends here (bad arguments, --help).
std::optional<int> ParseArguments(int argc, char** argv, HeadlessOptions& options) {
    std::string error;
    if (!ParseHeadlessOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tenbrook-headless: %s\n%s", error.c_str(), HeadlessUsage);
        return ExitUsage;
    }
    if (options.Help) {
        std::fputs(HeadlessUsage, stdout);
        return ExitDone;
    }
    // Keys of one frame keep their command-line order.
    std::stable_sort(options.Keys.begin(), options.Keys.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.Frame < b.Frame; });
    return std::nullopt;
}

// Loads the cartridge and starts the run from the reset machine; false after the loader's message.
bool LoadCartridge(const std::string& path) {
    if (const LoadResult loaded = Console::LoadFile(path.c_str()); !loaded.Loaded()) {
        std::fprintf(stderr, "%s\n", LoadFailureMessage(loaded.Outcome));
        return false;
    }
    Console::StartRun();
    return true;
}

// --load-state: the state restored onto the run just started; false after the reason.
bool LoadState(const std::string& path) {
    if (path.empty()) return true;
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadStateFile(path, file, error)) {
        Say(error);
        return false;
    }
    const StateRefusal refusal = RestoreStateFile(file, LoadedCartridge());
    if (refusal != StateRefusal::None) Say("state '" + path + "' refused: " + StateRefusalMessage(refusal));
    return refusal == StateRefusal::None;
}

// --replay: the recording, of the cartridge loaded; false after the reason.
bool LoadReplay(const std::string& path, Recording& recording) {
    if (path.empty()) return true;
    std::string error;
    if (!LoadRecordingFile(path, recording, error)) {
        Say(error);
        return false;
    }
    if (recording.Cartridge != LoadedCartridge().Hash) {
        Say("recording '" + path + "' refused: " + OtherCartridgeRecording);
        return false;
    }
    return true;
}

struct RunReport {
    bool Written = true; // false: an output failed and the run stopped at that frame
    RunStatus Status = StatusGoOn;
    int32_t Lines = 0;
    double Seconds = 0;
};

// The frames, each with the inputs of the key script or the recording, back to back, as the
// player's session steps them. A loaded state is already in the machine: its first frame is
// frame 1 of the run and of the recording made.
RunReport RunFrames(const HeadlessOptions& options, const Recording& replayed, HeadlessOutputs& outputs) {
    RunReport report;
    PlayerInput input;
    LiveInput keys{input.Combined};
    ReplayInput replay{replayed};
    InputSource& source = options.ReplayFile.empty() ? static_cast<InputSource&>(keys) : replay;
    source.StartRun();
    // The stream takes the samples the player's stream takes: each frame its own duration, no
    // rate control.
    FrameStep step;
    step.Start(options.SoundStream ? FrameSamples::Stream : FrameSamples::LoopingBuffer);
    Recording* const recording = outputs.RecordingToMake();
    auto key = options.Keys.cbegin();
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t count = 1; count <= options.Frames; ++count) { // 64 bits: the last frame may be 2^32 - 1
        const auto frame = static_cast<uint32_t>(count);
        for (; key != options.Keys.cend() && key->Frame == frame; ++key)
            key->Down ? input.Keys.ApplyKeyDown(key->VirtualKey) : input.Keys.ApplyKeyUp(key->VirtualKey);
        const ConsoleFrame output = step.Run(source, Surface.RowTable, nullptr, recording);
        report.Status = output.Status;
        report.Lines = output.Lines;
        if (!outputs.AddSound(output.Samples, frame)) {
            report.Written = false;
            break;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    report.Seconds = std::max(elapsed.count(), 1e-9);
    return report;
}

void PrintRam() {
    char line[2 * 128 + 1];
    const auto ram = Console::Ram();
    for (std::size_t i = 0; i < ram.size(); ++i) std::snprintf(line + 2 * i, 3, "%02x", ram[i]);
    std::printf("%s\n", line);
}

void Report(const HeadlessOptions& options, const RunReport& report) {
    if (options.PrintRam) PrintRam();
    std::printf("frames=%u status=%d lines=%d fps=%.1f\n", options.Frames, report.Status, report.Lines,
                options.Frames / report.Seconds);
}

// The run's steps; failure is the status the step under way ends with if it throws.
int Run(int argc, char** argv, int& failure) {
    HeadlessOptions options;
    if (const std::optional<int> done = ParseArguments(argc, argv, options)) return *done;
    failure = ExitLoadFailed;
    // A recording made from a game under way has that game's state beside it.
    if (!options.ReplayFile.empty() && options.LoadStateFile.empty()) {
        std::error_code ignored;
        if (const std::string beside = options.ReplayFile + RecordingStartSuffix; std::filesystem::exists(beside, ignored))
            options.LoadStateFile = beside;
    }
    // The state and the recording are checked before any output file is made: a refused one
    // leaves none behind.
    Recording replayed;
    if (!LoadCartridge(options.Cartridge) || !LoadState(options.LoadStateFile) ||
        !LoadReplay(options.ReplayFile, replayed))
        return ExitLoadFailed;
    failure = ExitOutputFailed;
    HeadlessOutputs outputs(options);
    if (!outputs.Open()) return ExitOutputFailed;
    if (options.Netplay()) {
        const NetplayRunReport net = RunNetplay(options, outputs, Surface);
        if (net.Status != ExitDone) return net.Status;
        if (!outputs.Finish(Surface)) return ExitOutputFailed;
        if (options.PrintRam) PrintRam();
        std::printf("frames=%u status=%d lines=%d fps=%.1f rollbacks=%llu max_rollback=%u waits=%llu\n", options.Frames,
                    net.LastStatus, net.Lines, options.Frames / net.Seconds, static_cast<unsigned long long>(net.FramesRerun),
                    net.DeepestRollback, static_cast<unsigned long long>(net.FramesWaited));
        return ExitDone;
    }
    const RunReport report = RunFrames(options, replayed, outputs);
    if (!report.Written || !outputs.Finish(Surface)) return ExitOutputFailed;
    Report(options, report);
    return ExitDone;
}

} // namespace

// No input makes the runner abort: what it cannot handle ends it with one line and the status of
// the step it was in.
int main(int argc, char** argv) {
    int failure = ExitUsage;
    try {
        return Run(argc, argv, failure);
    } catch (const std::bad_alloc&) {
        Say("out of memory");
    } catch (const std::exception& e) {
        Say(e.what());
    } catch (...) {
        Say("an unexpected failure");
    }
    return failure;
}
