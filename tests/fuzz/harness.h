// Bodies of the fuzz targets, shared by the libFuzzer entry points and the regression replay.
// Each returns nullptr when the input was handled soundly, or a description of what went wrong.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <string_view>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include <vector>

#include "bench/cartridge_run.h"
#include "tenbrook/console.h"
#include "tenbrook/console_state.h"
#include "tenbrook/measure.h"
#include "frontend/input/key_map.h"
#include "frontend/display/surface.h"
#include "frontend/files/recording.h"
#include "frontend/files/state_file.h"

namespace fuzz {

// One scratch file per process, rewritten for every input and removed at exit.
inline const char* WriteScratchFile(const uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir && *dir ? dir : "/tmp") + "/tenbrook-fuzz-" +
                        std::to_string(::getpid()) + ".bin";
        static std::string removeAtExit;
        removeAtExit = p;
        std::atexit([] { std::remove(removeAtExit.c_str()); });
        return p;
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path.c_str();
}

inline const char* Violation(const char* what, long value) {
    static char text[160];
    std::snprintf(text, sizeof text, "%s (value %ld)", what, value);
    return text;
}

inline bool OneOf(long v, std::initializer_list<long> allowed) {
    for (long a : allowed)
        if (v == a) return true;
    return false;
}

// Positions, indices and counters that the renderer and the frame driver index with or compare
// against must stay inside their bands between frames.
inline const char* CheckMachineBounds() { return Console::OutsideBandsBetweenFrames(); }

// fuzz_load: any file contents through the console's loads, from a file and from memory.
// Before each load the machine holds a "previous cartridge" of marker bytes that has run a few
// instructions, so that what a load must keep can be told from what it wrote.
inline constexpr uint8_t PreviousByte = 0xA5;

struct PreviousCartridge {
    std::vector<uint8_t> State;
    std::vector<uint8_t> Image;
};

inline PreviousCartridge& Previous() {
    static PreviousCartridge previous;
    return previous;
}

inline void PutPreviousCartridge() {
    static const std::vector<uint8_t> image(8192, PreviousByte); // F8: LDA $A5 throughout
    Console::Clear();
    if (!Console::LoadBytes(image).Loaded()) std::abort();
    Console::StartRun();
    Measure::RunInstructions(3); // PC and the instruction trace away from where a load puts them
    Previous().State = Console::SaveState();
    const std::span<const uint8_t> loaded = Console::CartridgeImage();
    Previous().Image.assign(loaded.begin(), loaded.end());
}

inline const char* CheckPreviousCartridgeKept() {
    const std::span<const uint8_t> image = Console::CartridgeImage();
    if (!std::equal(image.begin(), image.end(), Previous().Image.begin(), Previous().Image.end()))
        return Violation("a rejected load changed the cartridge image", 0);
    if (Console::Scheme() != CartridgeScheme::F8) return Violation("a rejected load changed the scheme", 0);
    if (Console::SaveState() != Previous().State)
        return Violation("a rejected load changed the machine (its registers, trace, window or scheme)", 0);
    return nullptr;
}

// What must hold after a load of these bytes, from a file or from memory, that gave `result`.
inline const char* CheckLoad(const LoadResult& result, const uint8_t* data, std::size_t size) {
    const bool accepted = OneOf(static_cast<long>(size), {2048, 4096, 8192, 12288, 16384});
    if (!result.Loaded()) {
        // The bytes exist, so the one refusal is of their size.
        if (result.Outcome != LoadOutcome::UnsupportedSize) return Violation("existing bytes were refused as not found", 0);
        if (accepted && size != 12288) return Violation("an image of an accepted size was rejected", static_cast<long>(size));
        return CheckPreviousCartridgeKept();
    }
    if (!accepted) return Violation("an image of an unsupported size was accepted", static_cast<long>(size));
    if (result.Size != size) return Violation("the load reports another size", static_cast<long>(result.Size));
    const std::span<const uint8_t> image = Console::CartridgeImage();
    if (image.size() != size || !std::equal(image.begin(), image.end(), data))
        return Violation("the cartridge image differs from the image", 0);
    const CartridgeScheme s = Console::Scheme();
    if (result.Scheme != s) return Violation("the load reports another scheme than it installed", 0);
    using enum CartridgeScheme;
    const bool schemeFits = size == 2048 || size == 4096 ? s == None
                          : size == 8192                 ? s == F8 || s == F8SC || s == Bank3F || s == E0
                          : size == 12288                ? s == FA
                                                         : s == F6 || s == F6SC;
    if (!schemeFits) return Violation("the scheme does not fit the image size", static_cast<long>(size));
    return nullptr;
}

// A path that names no regular file: refused as not found, the previous cartridge kept.
inline const char* CheckNoFileAt(const char* path) {
    PutPreviousCartridge();
    if (Console::LoadFile(path).Outcome != LoadOutcome::NotFound) return Violation("no file to open was not refused as not found", 0);
    return CheckPreviousCartridgeKept();
}

// An input of at most one byte also stands for the files that cannot be opened: a name with no
// file behind it, and a folder.
inline const char* RunLoadInput(const uint8_t* data, std::size_t size) {
    PutPreviousCartridge();
    const char* path = WriteScratchFile(data, size);
    if (const char* v = CheckLoad(Console::LoadFile(path), data, size)) return v;
    if (size <= 1) {
        const std::string missing = std::string(path) + ".missing";
        if (const char* v = CheckNoFileAt(missing.c_str())) return v;
        const char* dir = std::getenv("TMPDIR");
        if (const char* v = CheckNoFileAt(dir && *dir ? dir : "/tmp")) return v;
    }
    PutPreviousCartridge();
    return CheckLoad(Console::LoadBytes({data, size}), data, size);
}

inline constexpr uint32_t ImageSizes[5] = {2048, 4096, 8192, 12288, 16384};
inline constexpr int Keys[16] = {
    VirtualKey::Left, VirtualKey::Up, VirtualKey::Right, VirtualKey::Down, VirtualKey::W, VirtualKey::S,
    VirtualKey::A,    VirtualKey::D,  VirtualKey::Space, VirtualKey::Ctrl, VirtualKey::F1, VirtualKey::F2,
    VirtualKey::F3,   VirtualKey::F4, VirtualKey::F5,    VirtualKey::Escape};

// fuzz_run. Byte 0 picks the image size (% 5), the scheme (/ 5 % 9: 0 as detected, else forced)
// and the number of frames (2 + / 45 % 4); the rest, repeated, is the image. The last bytes of
// the input, one per frame, press (bit 7 set) or release one of 16 keys (bits 0-3).
inline const char* RunImageInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return nullptr;
    const uint8_t selector = data[0];
    const uint32_t imageSize = ImageSizes[selector % 5];
    const int schemeChoice = selector / 5 % 9;
    const int frames = 2 + selector / 45 % 4;
    static uint8_t image[16384];
    const uint8_t* rest = data + 1;
    const std::size_t restSize = size - 1;
    for (uint32_t i = 0; i < imageSize; ++i) image[i] = restSize ? rest[i % restSize] : 0;

    Console::Clear();
    const LoadResult loaded = schemeChoice == 0
                                  ? Console::LoadBytes({image, imageSize})
                                  : Console::LoadBytesWithScheme({image, imageSize}, CartridgeSchemes[schemeChoice - 1].Scheme);
    if (!loaded.Loaded()) return nullptr; // a 12 KB image whose sum no list names runs only forced
    const CartridgeScheme scheme = Console::Scheme();

    static HeadlessSurface surface;
    cartridge_run::Runner run;
    run.StartRun();
    for (int f = 0; f < frames; ++f) {
        if (static_cast<std::size_t>(f) < restSize) {
            const uint8_t event = data[size - 1 - f];
            const int key = Keys[event & 0x0F];
            if (event & 0x80 ? run.ApplyKeyDown(key) : run.ApplyKeyUp(key)) break; // Escape ends the run
        }
        const ConsoleFrame frame = run.RunFrameWithSound(surface);
        if (!OneOf(frame.Status, {StatusGoOn, StatusFrameEnd, StatusJammed}))
            return Violation("a frame ended with a status other than 0, 4 or -1", frame.Status);
        if (const char* v = CheckMachineBounds()) return v;
        if (Console::Scheme() != scheme) return Violation("the bank scheme changed during a run", 0);
    }
    return nullptr;
}

// fuzz_state: state files restored onto one fixed cartridge, an 8 KB F8 image whose two banks
// hold the same kernel: VSYNC, then 192 lines that write the background, player 0's graphics,
// PF1, NUSIZ0 and HMP0 from the line counter and strike HMOVE, so that a state saved from it has
// every object and the beam somewhere. The state's memory holds the cartridge window, so the
// fuzzer chooses the code that runs after a restore as well.
inline const std::vector<uint8_t>& StateCartridge() {
    static const std::vector<uint8_t> image = [] {
        constexpr uint8_t kernel[] = {
            0x78, 0xD8, 0xA2, 0xFF, 0x9A,       // SEI, CLD, LDX #$FF, TXS
            0xA9, 0x02, 0x85, 0x00,             // frame: LDA #2, STA VSYNC
            0x85, 0x02, 0x85, 0x02, 0x85, 0x02, // STA WSYNC x3
            0xA9, 0x00, 0x85, 0x00,             // LDA #0, STA VSYNC
            0xA0, 0xC0,                         // LDY #192
            0x85, 0x02, 0x84, 0x09, 0x84, 0x1B, // line: STA WSYNC, STY COLUBK, STY GRP0
            0x84, 0x0E, 0x84, 0x04, 0x84, 0x20, // STY PF1, STY NUSIZ0, STY HMP0
            0x85, 0x2A, 0x88, 0xD0, 0xEF,       // STA HMOVE, DEY, BNE line
            0x4C, 0x05, 0xF0,                   // JMP frame
        };
        std::vector<uint8_t> bytes(8192, 0xEA);
        for (std::size_t bank = 0; bank < bytes.size(); bank += 4096) {
            std::copy(std::begin(kernel), std::end(kernel), bytes.begin() + static_cast<std::ptrdiff_t>(bank));
            bytes[bank + 4092] = 0x00; // reset vector: $F000
            bytes[bank + 4093] = 0xF0;
        }
        return bytes;
    }();
    return image;
}

// Loads the fixed cartridge and starts a run on it, as the runner does before --load-state.
inline void StartStateCartridge(cartridge_run::Runner& run) {
    Console::Clear();
    if (!Console::LoadBytes(StateCartridge()).Loaded() || Console::Scheme() != CartridgeScheme::F8) std::abort();
    run.StartRun();
}

inline void PutLe(uint8_t* at, uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The bytes made a state file of the fixed cartridge in all but the machine and its memory: both
// headers name the format and the cartridge, and both checksums are right, so that the restore
// goes on to read the fields.
inline void MakeStateHeadersRight(std::span<uint8_t, StateFileFormat::Size> file) {
    using namespace StateFileFormat;
    const CartridgeId cartridge = IdOf(StateCartridge());
    std::memcpy(file.data(), Magic, sizeof Magic);
    PutLe(file.data() + VersionOffset, Version, 2);
    PutLe(file.data() + CartridgeSizeOffset, cartridge.Size, 4);
    std::copy(cartridge.Hash.begin(), cartridge.Hash.end(), file.begin() + CartridgeHashOffset);
    uint8_t* const state = file.data() + StateOffset;
    std::memcpy(state + StateFormat::MagicOffset, StateFormat::Magic, sizeof StateFormat::Magic);
    PutLe(state + StateFormat::VersionOffset, StateFormat::Version, 2);
    PutLe(state + StateFormat::RomSizeOffset, StateCartridge().size(), 4);
    PutLe(state + StateFormat::RomHashOffset, StateFormat::Fnv1a64(StateCartridge()), 8);
    PutLe(state + StateFormat::ChecksumOffset, StateFormat::Fnv1a64({state, StateFormat::ChecksumOffset}), 8);
    PutLe(file.data() + ChecksumOffset, StateFormat::Fnv1a64(file.first(ChecksumOffset)), 8);
}

// Where Paddle0Position is among the machine's fields of a state (after the processor, the
// trace, the beam's counters and the four other input bytes).
inline constexpr std::size_t PaddleInMachine = 1064;

// One restore of a file onto a run of the fixed cartridge: a refusal leaves the machine as it
// was; a restored state runs three frames inside the bands of a run, in the bank scheme it holds
// (any scheme runs an image of any accepted size, as a forced load does).
inline const char* RestoreAndRun(std::span<const uint8_t> file) {
    static HeadlessSurface surface;
    cartridge_run::Runner run;
    StartStateCartridge(run);
    run.RunFrameWithSound(surface); // a machine that a refused restore must keep, away from its reset
    static std::vector<uint8_t> before;
    before = Console::SaveState();
    const StateRefusal refusal = RestoreStateFile(file, LoadedCartridge());
    if (refusal != StateRefusal::None) {
        if (Console::SaveState() != before) return Violation("a refused state changed the machine", static_cast<long>(refusal));
        return nullptr;
    }
    const CartridgeScheme scheme = Console::Scheme();
    // A state is not held to paddle 0's band (one saved before a run has none): the frames only
    // compare it with the line counter, and steering brings it into the band a step at a time.
    // The checks before the paddle's hold all the same.
    const uint8_t paddle = file[StateFileFormat::StateOffset + StateFormat::MachineOffset + PaddleInMachine];
    const bool paddleOutside = paddle < 33 || paddle > 220;
    for (int f = 0; f < 3; ++f) {
        const ConsoleFrame frame = run.RunFrameWithSound(surface);
        if (!OneOf(frame.Status, {StatusGoOn, StatusFrameEnd, StatusJammed}))
            return Violation("a restored state's frame ended with a status other than 0, 4 or -1", frame.Status);
        if (const char* v = CheckMachineBounds(); v && !(paddleOutside && std::strncmp(v, "Paddle0Position", 15) == 0))
            return v;
        if (Console::Scheme() != scheme) return Violation("the bank scheme changed during a restored state's run", 0);
    }
    return nullptr;
}

// fuzz_state: the input as it is, then cut or padded to a state file's size with its headers and
// checksums made right.
inline const char* RunStateInput(const uint8_t* data, std::size_t size) {
    if (const char* v = RestoreAndRun({data, size})) return v;
    static std::array<uint8_t, StateFileFormat::Size> file;
    file.fill(0);
    std::memcpy(file.data(), data, std::min(size, file.size()));
    MakeStateHeadersRight(file);
    return RestoreAndRun(file);
}

// fuzz_recording: any text through the recording parser. A parsed recording starts at frame 1,
// goes up in frames, ends at or after its last change, is written back as text that parses to
// the same recording, and replays frame by frame as it is looked up.
inline bool SameRecording(const Recording& a, const Recording& b) {
    return a.Cartridge == b.Cartridge && a.Changes == b.Changes && a.Frames == b.Frames;
}

inline const char* RunRecordingInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Recording parsed;
    std::string error;
    if (!ParseRecording(text, parsed, error)) {
        if (error.empty()) return Violation("a refused recording gave no reason", 0);
        return nullptr;
    }
    if (!parsed.Changes.empty() && parsed.Changes.front().Frame != 1) return Violation("the first change is not at frame 1", parsed.Changes.front().Frame);
    for (std::size_t i = 1; i < parsed.Changes.size(); ++i)
        if (parsed.Changes[i].Frame <= parsed.Changes[i - 1].Frame)
            return Violation("the frames of a recording do not go up", static_cast<long>(i));
    if (!parsed.Changes.empty() && parsed.Frames < parsed.Changes.back().Frame)
        return Violation("a recording ends before its last change", parsed.Frames);
    Recording again;
    if (!ParseRecording(RecordingText(parsed), again, error)) return Violation("a recording written back is refused", 0);
    if (!SameRecording(parsed, again)) return Violation("a recording written back parses to another", 0);
    // Every change's frame and the frame before it, in increasing order, through the player.
    RecordingPlayer player(parsed);
    for (const InputChange& change : parsed.Changes)
        for (const uint32_t frame : {change.Frame - 1, change.Frame})
            if (frame != 0 && player.Next(frame) != parsed.InputsOf(frame))
                return Violation("the player gives other inputs than the lookup", frame);
    // The file reader takes the same text the same way.
    Recording fromFile;
    if (!LoadRecordingFile(WriteScratchFile(data, size), fromFile, error) || !SameRecording(parsed, fromFile))
        return Violation("the file reader and the parser disagree", 0);
    return nullptr;
}

} // namespace fuzz
