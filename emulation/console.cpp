/*
 * Forwards the public console calls to the loader, frame driver and sound generator, which share
 * the one global Machine and AddressSpace. A frame stores its inputs, runs the picture, then makes
 * sound from the memory the picture left.
 */
#include "tenbrook/console.h"

#include <algorithm>

#include "bus/bank_schemes.h"
#include "bus/cartridge.h"
#include "core/machine.h"
#include "tia/audio/samples.h"
#include "tia/video/frame.h"

static_assert(Console::SurfaceHeight == SurfaceRows);

namespace Console {

LoadResult LoadFile(const char* path) { return LoadCartridgeFile(path); }

LoadResult LoadBytes(std::span<const uint8_t> image) { return LoadCartridgeBytes(image); }

LoadResult LoadBytesWithScheme(std::span<const uint8_t> image, CartridgeScheme scheme) {
    return LoadCartridgeBytesWithScheme(image, HandlerOf(scheme));
}

CartridgeScheme Scheme() { return SchemeOf(Machine.Cart.BankScheme); }

void Clear() { ClearMachineForTesting(); }

void StartRun() { StartEmulationRun(); }

ConsoleFrame RunFramePicture(const ConsoleInputs& inputs, uint8_t* const* rowTable) {
    // Set before the frame runs, because INPT4 and INPT5 reads during it take these fields
    // directly.
    Machine.SwchaInput = inputs.Swcha;
    Machine.SwchbInput = inputs.Swchb;
    Machine.Inpt4Input = inputs.Inpt4;
    Machine.Inpt5Input = inputs.Inpt5;
    ConsoleFrame frame;
    // Without the :: this would name Console::RunFrame.
    frame.Status = ::RunFrame(AddressSpace, rowTable);
    frame.Lines = LinesInLastFrame();
    frame.ChangedRows = RowsChangedByLastFrame();
    return frame;
}

std::span<const uint8_t> MakeFrameSamples(int samples) {
    const int count = std::clamp(samples, 0, SamplesPerFrame); // SampleBuffer holds no more
    GenerateSamples(AddressSpace, SampleBuffer, count);
    // Two bytes per sample: 100 samples give a 200-byte view of the shared buffer, which the next
    // call reuses.
    return std::span<const uint8_t>(SampleBuffer, 2 * static_cast<std::size_t>(count));
}

ConsoleFrame RunFrame(const ConsoleInputs& inputs, uint8_t* const* rowTable, int samples) {
    ConsoleFrame frame = RunFramePicture(inputs, rowTable);
    frame.Samples = MakeFrameSamples(samples);
    return frame;
}

// A live view, not a copy: later frames change its bytes.
std::span<const uint8_t, RamSize> Ram() { return std::span<const uint8_t, RamSize>(AddressSpace + 0x80, RamSize); }

} // namespace Console
