// tenbrook-headless: runs a cartridge for a number of frames without a window or sound device,
// and writes what it produced (picture, sound, RAM) for tests, benchmarks and inspection.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tenbrook/console.h"
#include "frontend/input/key_map.h"
#include "frontend/files/png_writer.h"
#include "frontend/files/recording.h"
#include "frontend/sound/sound_stream.h"
#include "frontend/files/state_file.h"
#include "frontend/files/state_folder.h"
#include "frontend/display/surface.h"
#include "tools/headless_options.h"
#include "tools/wav_writer.h"

namespace {

constexpr int ExitLoadFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitOutputFailed = 3;

// An output file is opened before the run, so that an unwritable path fails at once. A regular
// file (or a new one) is written under a temporary name beside it and renamed at the end, so a
// failed run leaves no partial file behind; a device or a pipe is written as it is.
struct OutputFile {
    std::FILE* File = nullptr;
    std::string Path, Temporary; // Temporary empty: written under its own name
    ~OutputFile() { Discard(); }
    bool Open(const std::string& path, const char* kind) {
        Path = path;
        struct stat existing {};
        if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
            File = std::fopen(path.c_str(), "wb");
        } else {
            const std::filesystem::path target(path);
            std::string name = ".";
            name += target.filename().string();
            name += ".XXXXXX"; // mkstemp's pattern
            Temporary = (target.parent_path() / name).string();
            const int fd = ::mkstemp(Temporary.data());
            if (fd < 0) {
                Temporary.clear();
            } else {
                const mode_t mask = ::umask(0); // the mode a new file of that name would get
                ::umask(mask);
                ::fchmod(fd, 0666 & ~mask);
                File = ::fdopen(fd, "wb");
                if (!File) ::close(fd);
            }
        }
        if (!File) {
            std::fprintf(stderr, "tenbrook-headless: cannot write %s file '%s': %s\n", kind, path.c_str(),
                         std::strerror(errno));
            Discard();
        }
        return File != nullptr;
    }
    // Whatever is buffered reaches the file now: a full disk shows at the first write.
    bool Flush() { return std::fflush(File) == 0; }
    // Closes the file and gives it its name; false (and no file left) when that fails.
    bool Close() {
        const bool closed = std::fclose(File) == 0;
        File = nullptr;
        if (!closed || (!Temporary.empty() && std::rename(Temporary.c_str(), Path.c_str()) != 0)) {
            Discard();
            return false;
        }
        Temporary.clear();
        return true;
    }
    void Discard() {
        if (File) std::fclose(File);
        File = nullptr;
        if (!Temporary.empty()) std::remove(Temporary.c_str());
        Temporary.clear();
    }
};

HeadlessSurface Surface;

void PrintRam() {
    char line[2 * 128 + 1];
    const auto ram = Console::Ram();
    for (std::size_t i = 0; i < ram.size(); ++i) std::snprintf(line + 2 * i, 3, "%02x", ram[i]);
    std::printf("%s\n", line);
}

// --load-state: the state restored onto the run just started; false after the reason.
bool LoadState(const std::string& path) {
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadFileWhole(path, file, error)) {
        std::fprintf(stderr, "tenbrook-headless: %s\n", error.c_str());
        return false;
    }
    const StateRefusal refusal = RestoreStateFile(file, LoadedCartridge());
    if (refusal != StateRefusal::None)
        std::fprintf(stderr, "tenbrook-headless: state '%s' refused: %s\n", path.c_str(), StateRefusalMessage(refusal));
    return refusal == StateRefusal::None;
}

// --replay: the recording, of the cartridge loaded; false after the reason.
bool ReadRecording(const std::string& path, Recording& recording) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadFileWhole(path, bytes, error)) {
        std::fprintf(stderr, "tenbrook-headless: %s\n", error.c_str());
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!ParseRecording(text, recording, error)) {
        std::fprintf(stderr, "tenbrook-headless: recording '%s' refused: %s\n", path.c_str(), error.c_str());
        return false;
    }
    if (recording.Cartridge != LoadedCartridge().Hash) {
        std::fprintf(stderr, "tenbrook-headless: recording '%s' refused: %s\n", path.c_str(), OtherCartridgeRecording);
        return false;
    }
    return true;
}

bool WriteWhole(const std::string& path, std::span<const uint8_t> bytes) {
    std::string error;
    if (!WriteFileWhole(path, bytes, error)) std::fprintf(stderr, "tenbrook-headless: %s\n", error.c_str());
    return error.empty();
}

} // namespace

int main(int argc, char** argv) {
    HeadlessOptions options;
    std::string error;
    if (!ParseHeadlessOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tenbrook-headless: %s\n%s", error.c_str(), HeadlessUsage);
        return ExitUsage;
    }
    if (options.Help) {
        std::fputs(HeadlessUsage, stdout);
        return 0;
    }
    // Keys of one frame keep their command-line order.
    std::stable_sort(options.Keys.begin(), options.Keys.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.Frame < b.Frame; });

    if (const LoadResult loaded = Console::LoadFile(options.Cartridge.c_str()); !loaded.Loaded()) {
        std::fprintf(stderr, "%s\n", LoadFailureMessage(loaded.Outcome));
        return ExitLoadFailed;
    }
    // The state and the recording are checked before any output file is made: a refused one
    // leaves none behind.
    Console::StartRun();
    ResetInputs();
    if (!options.LoadStateFile.empty() && !LoadState(options.LoadStateFile)) return ExitLoadFailed;
    Recording replayed;
    if (!options.ReplayFile.empty() && !ReadRecording(options.ReplayFile, replayed)) return ExitLoadFailed;
    RecordingPlayer replay(replayed);
    Recording recorded;
    recorded.Cartridge = LoadedCartridge().Hash;

    OutputFile png, wav;
    if (!options.PngFile.empty() && !png.Open(options.PngFile, "PNG")) return ExitOutputFailed;
    if (!options.WavFile.empty() && !wav.Open(options.WavFile, "WAV")) return ExitOutputFailed;
    // Sound is streamed: each frame's samples go to the file at once, the header is completed
    // at the end.
    const uint16_t wavBits = options.SoundStream ? 16 : WavBitsPerSample;
    bool wavWritten = !wav.File || (WriteWavHeader(wav.File, 0, wavBits) && wav.Flush());
    if (!wavWritten) {
        std::fprintf(stderr, "tenbrook-headless: writing WAV file '%s' failed: %s\n", options.WavFile.c_str(),
                     std::strerror(errno));
        return ExitOutputFailed;
    }
    std::size_t soundBytes = 0;
    // The stream takes the samples the player's stream takes: each frame its own duration, no rate
    // control.
    StreamSampleClock streamClock;
    uint8_t streamBytes[2 * 2 * Console::SamplesPerFrame];

    RunStatus status = StatusGoOn;
    int32_t lines = 0;
    auto key = options.Keys.cbegin();
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t count = 1; count <= options.Frames; ++count) { // 64 bits: the last frame may be 2^32 - 1
        const auto frame = static_cast<uint32_t>(count);
        for (; key != options.Keys.cend() && key->Frame == frame; ++key)
            key->Down ? ApplyKeyDown(key->VirtualKey) : ApplyKeyUp(key->VirtualKey);
        const ConsoleInputs inputs = options.ReplayFile.empty() ? CurrentInputs() : replay.Next(frame);
        if (!options.RecordFile.empty()) recorded.Add(inputs);
        ConsoleFrame output = Console::RunFramePicture(inputs, Surface.RowTable);
        output.Samples = Console::MakeFrameSamples(
            options.SoundStream ? streamClock.SamplesFor(output.Lines) : Console::SamplesPerFrame);
        status = output.Status;
        lines = output.Lines;
        if (wav.File && wavWritten) {
            std::span<const uint8_t> bytes = output.Samples;
            if (options.SoundStream) { // centred 16-bit little-endian
                for (std::size_t i = 0; i < output.Samples.size(); ++i) {
                    const auto value = static_cast<uint16_t>(CentredLevel(output.Samples[i]));
                    streamBytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
                    streamBytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
                }
                bytes = std::span<const uint8_t>(streamBytes, 2 * output.Samples.size());
            }
            // A WAV file's sizes are 32-bit: past 4 GiB of samples it cannot say how long it is.
            wavWritten = soundBytes + bytes.size() <= UINT32_MAX - (WavHeaderSize - 8) &&
                         std::fwrite(bytes.data(), 1, bytes.size(), wav.File) == bytes.size();
            soundBytes += bytes.size();
            if (!wavWritten) {
                std::fprintf(stderr, "tenbrook-headless: writing WAV file '%s' failed at frame %u: %s\n",
                             options.WavFile.c_str(), frame, errno ? std::strerror(errno) : "over 4 GiB of sound");
                return ExitOutputFailed;
            }
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    if (png.File && !(WriteSurfacePng(png.File, Surface) && png.Close())) {
        std::fprintf(stderr, "tenbrook-headless: writing PNG file '%s' failed\n", options.PngFile.c_str());
        return ExitOutputFailed;
    }
    if (wav.File && !(wavWritten && std::fseek(wav.File, 0, SEEK_SET) == 0 &&
                      WriteWavHeader(wav.File, soundBytes, wavBits) && wav.Close())) {
        std::fprintf(stderr, "tenbrook-headless: writing WAV file '%s' failed\n", options.WavFile.c_str());
        return ExitOutputFailed;
    }
    if (!options.SaveStateFile.empty() && !WriteWhole(options.SaveStateFile, MakeStateFile(LoadedCartridge())))
        return ExitOutputFailed;
    if (!options.RecordFile.empty()) {
        const std::string text = RecordingText(recorded);
        if (!WriteWhole(options.RecordFile, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}))
            return ExitOutputFailed;
    }
    if (options.PrintRam) PrintRam();
    const double seconds = std::max(elapsed.count(), 1e-9);
    std::printf("frames=%u status=%d lines=%d fps=%.1f\n", options.Frames, status, lines,
                options.Frames / seconds);
    return 0;
}
