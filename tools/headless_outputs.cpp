#include "tools/headless_outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "frontend/files/png_writer.h"
#include "frontend/files/state_file.h"
#include "frontend/sound/sound_stream.h"
#include "tools/wav_writer.h"

namespace {

uint16_t WavBits(const HeadlessOptions& options) { return options.SoundStream ? 16 : WavBitsPerSample; }

} // namespace

bool HeadlessOutputs::Fail(const FileWriter& file, const std::string& reason) const {
    std::fprintf(stderr, "tenbrook-headless: %s\n", file.Failure(reason).c_str());
    return false;
}

bool HeadlessOutputs::Open() {
    const struct {
        FileWriter& File;
        const std::string& Path;
    } files[] = {{Png, Options.PngFile}, {Wav, Options.WavFile}, {State, Options.SaveStateFile}, {Record, Options.RecordFile}};
    for (const auto& file : files) {
        std::string error;
        if (!file.Path.empty() && !file.File.Open(file.Path, error)) {
            std::fprintf(stderr, "tenbrook-headless: %s\n", error.c_str());
            return false;
        }
    }
    Recorded.Cartridge = LoadedCartridge().Hash;
    // Sound is streamed: each frame's samples go to the file at once, the header is completed at
    // the end. What is buffered reaches the file now, so a full disk shows before the first frame.
    errno = 0;
    if (Wav.IsOpen() && !(WriteWavHeader(Wav.Stream(), 0, WavBits(Options)) && std::fflush(Wav.Stream()) == 0))
        return Fail(Wav, std::strerror(errno ? errno : EIO));
    return true;
}

bool HeadlessOutputs::AddSound(std::span<const uint8_t> samples, uint32_t frame) {
    if (!Wav.IsOpen()) return true;
    std::span<const uint8_t> bytes = samples;
    if (Options.SoundStream) { // the player's level path, 16-bit little-endian
        const std::size_t values = std::min(samples.size(), std::size(StreamPcm));
        Levels.FilterPcm(samples.first(values), StreamPcm);
        for (std::size_t i = 0; i < values; ++i) {
            const auto value = static_cast<uint16_t>(StreamPcm[i]);
            StreamBytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
            StreamBytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
        }
        bytes = std::span<const uint8_t>(StreamBytes, 2 * values);
    }
    // A WAV file's sizes are 32-bit: past 4 GiB of samples it cannot say how long it is.
    const bool fits = SoundBytes + bytes.size() <= UINT32_MAX - (WavHeaderSize - 8);
    errno = 0;
    if (!fits || std::fwrite(bytes.data(), 1, bytes.size(), Wav.Stream()) != bytes.size()) {
        std::fprintf(stderr, "tenbrook-headless: writing WAV file '%s' failed at frame %u: %s\n",
                     Options.WavFile.c_str(), frame, !fits ? "over 4 GiB of sound" : std::strerror(errno ? errno : EIO));
        return false;
    }
    SoundBytes += bytes.size();
    return true;
}

bool HeadlessOutputs::Finish(const HeadlessSurface& surface) {
    std::string error;
    const auto failed = [&] {
        std::fprintf(stderr, "tenbrook-headless: %s\n", error.c_str());
        return false;
    };
    if (Png.IsOpen() && !WriteSurfacePng(Png.Stream(), surface)) return Fail(Png, "the PNG could not be written");
    if (Png.IsOpen() && !Png.Commit(error)) return failed();
    errno = 0;
    if (Wav.IsOpen() && !(std::fseek(Wav.Stream(), 0, SEEK_SET) == 0 &&
                          WriteWavHeader(Wav.Stream(), SoundBytes, WavBits(Options))))
        return Fail(Wav, std::strerror(errno ? errno : EIO));
    if (Wav.IsOpen() && !Wav.Commit(error)) return failed();
    if (State.IsOpen() && !(State.Write(MakeStateFile(LoadedCartridge()), error) && State.Commit(error)))
        return failed();
    // A run from the reset console leaves no earlier state beside its recording; after
    // --load-state, a state there may be the one the run began from, put there by its user.
    if (Record.IsOpen() && RecordingStart.empty() && Options.LoadStateFile.empty() &&
        !RemoveRecordingStart(Options.RecordFile, error))
        return failed();
    if (Record.IsOpen() && !RecordingStart.empty()) {
        FileWriter start{"recording's state file"};
        if (!(start.Open(Options.RecordFile + RecordingStartSuffix, error) && start.Write(RecordingStart, error) && start.Commit(error)))
            return failed();
    }
    if (Record.IsOpen()) {
        const std::string text = RecordingText(Recorded);
        if (!(Record.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error) && Record.Commit(error)))
            return failed();
    }
    return true;
}
