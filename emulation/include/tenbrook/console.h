// The emulated console as one thing. Every front end (the player's session, the headless
// runner, the benchmarks, the fuzz harness, the tests' cartridge runs) drives the console
// through these calls; behind them is the one statically allocated machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "tenbrook/run_status.h"
#include "tenbrook/timing.h"

// The bank-switching scheme a load chose.
enum class CartridgeScheme : uint8_t { None, F8, F6, F8SC, F6SC, FA, E0, Bank3F };

// Every scheme with its name, in the order of CartridgeScheme: the one list of the schemes that
// the loader's handlers, a state's scheme index, the fuzz targets and the tests follow.
struct CartridgeSchemeEntry {
    CartridgeScheme Scheme;
    const char* Name; // "F8", "3F", ...; "none" for the plain 2 and 4 KB images
};
inline constexpr CartridgeSchemeEntry CartridgeSchemes[] = {
    {CartridgeScheme::None, "none"}, {CartridgeScheme::F8, "F8"},     {CartridgeScheme::F6, "F6"},
    {CartridgeScheme::F8SC, "F8SC"}, {CartridgeScheme::F6SC, "F6SC"}, {CartridgeScheme::FA, "FA"},
    {CartridgeScheme::E0, "E0"},     {CartridgeScheme::Bank3F, "3F"},
};
inline constexpr std::size_t CartridgeSchemeCount = std::size(CartridgeSchemes);
static_assert([] {
    for (std::size_t i = 0; i < CartridgeSchemeCount; ++i)
        if (static_cast<std::size_t>(CartridgeSchemes[i].Scheme) != i) return false;
    return true;
}());

constexpr const char* SchemeName(CartridgeScheme scheme) {
    const auto index = static_cast<std::size_t>(scheme);
    return index < CartridgeSchemeCount ? CartridgeSchemes[index].Name : "none";
}

enum class LoadOutcome : uint8_t { Loaded, NotFound, UnsupportedSize };

struct LoadResult {
    LoadOutcome Outcome = LoadOutcome::NotFound;
    CartridgeScheme Scheme = CartridgeScheme::None; // when loaded
    std::size_t Size = 0;                           // bytes of the image when loaded
    bool Loaded() const { return Outcome == LoadOutcome::Loaded; }
};

// The fixed message text of a failed outcome ("File not found!", "Unsupported ROM size!");
// nullptr for a load that succeeded.
const char* LoadFailureMessage(LoadOutcome outcome);

// The console's input bytes in the layout of SWCHA, SWCHB, INPT4 and INPT5, as a front end
// hands them to a frame. The defaults are those of a console just reset: no joystick pushed,
// no fire button pressed, switches on colour and difficulty B.
struct ConsoleInputs {
    uint8_t Swcha = 0xFF;
    uint8_t Swchb = 0x3F;
    uint8_t Inpt4 = 0x80;
    uint8_t Inpt5 = 0x80;
    friend bool operator==(const ConsoleInputs&, const ConsoleInputs&) = default;
};

// What one frame gave. The picture went into the rows of the caller's surface; the samples
// (two bytes per sample frame, channel 0 then channel 1) and the row flags stay valid until the
// next frame.
struct ConsoleFrame {
    RunStatus Status = StatusGoOn;
    int32_t Lines = 0; // lines drawn into the surface
    std::span<const uint8_t> Samples;
    // One flag per surface row from the top (Console::SurfaceHeight of them, or none for a frame that did
    // not run): nonzero where the frame wrote bytes the row did not hold. Every other row holds
    // what it held before the frame, so a display converts only the flagged rows.
    std::span<const uint8_t> ChangedRows;
};

namespace Console {

inline constexpr int SurfaceWidth = 320;
inline constexpr int SurfaceHeight = 300;
inline constexpr int SamplesPerFrame = Timing::SamplesPerFrame;
inline constexpr int SampleRate = Timing::SampleRate;
inline constexpr std::size_t RamSize = 128;

// Loads a cartridge image without any message or window: the file whole, or bytes already in
// memory. A refused image leaves the loaded cartridge, its banks and PC as they were.
LoadResult LoadFile(const char* path);
LoadResult LoadBytes(std::span<const uint8_t> image);
// Loads an image of any accepted size (2, 4, 8, 12 or 16 KB) in the scheme given, whatever its
// byte sum says: a 12 KB image that no list names runs too. Only the size is refused.
LoadResult LoadBytesWithScheme(std::span<const uint8_t> image, CartridgeScheme scheme);
// The scheme of the cartridge in the machine (None before any load).
CartridgeScheme Scheme();

// The console as at power-on, before any cartridge: every register, counter and memory byte
// zero, so that what runs next depends on nothing that ran before.
void Clear();

// Starts a run of the cartridge loaded: the machine reset, the audio stream started, the
// instruction trace cleared.
void StartRun();

// One frame with these inputs: up to 299 lines into the surface through rowTable (entry k
// addresses visual row 299 - k of a 320 x 300 surface of palette indices), then `samples` sample
// frames of sound (0 to SamplesPerFrame; the looping buffer's 270 unless a stream asks for the
// frame's own duration) from the generators, which step the same for any split.
ConsoleFrame RunFrame(const ConsoleInputs& inputs, uint8_t* const* rowTable, int samples = SamplesPerFrame);
// The same frame in two steps, for a stream whose count of samples follows the frame's own
// lines: the picture (status and lines, no samples yet), then the frame's samples.
ConsoleFrame RunFramePicture(const ConsoleInputs& inputs, uint8_t* const* rowTable);
std::span<const uint8_t> MakeFrameSamples(int samples);

// The 128 bytes of RIOT RAM.
std::span<const uint8_t, RamSize> Ram();

// The whole machine as bytes, and back: a restored state runs exactly the frames the saved
// machine would have run. RestoreState refuses (false, nothing changed) bytes that are not a
// state of this format or were saved with another cartridge loaded.
std::vector<uint8_t> SaveState();
bool RestoreState(std::span<const uint8_t> state);

} // namespace Console
