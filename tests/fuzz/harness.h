// Bodies of the fuzz targets, shared by the libFuzzer entry points and the regression replay.
// Each returns nullptr when the input was handled soundly, or a description of what went wrong.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "bench/cartridge_run.h"
#include "bus/bank_schemes.h"
#include "bus/cartridge.h"
#include "tenbrook/console.h"
#include "core/machine.h"
#include "tia/video/renderer.h"
#include "frontend/input/key_map.h"
#include "frontend/display/surface.h"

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
// against must stay inside these bands between frames.
inline const char* CheckMachineBounds() {
    const MachineState& m = Machine;
    const TiaState& t = m.Tia;
    if (m.LineCounter < 0 || m.LineCounter > 299) return Violation("LineCounter outside 0..299", m.LineCounter);
    if (m.CyclesInLine < -160 || m.CyclesInLine > 160) return Violation("CyclesInLine outside -160..160", m.CyclesInLine);
    if (m.NextCpuPixel < -512 || m.NextCpuPixel > 512) return Violation("NextCpuPixel outside -512..512", m.NextCpuPixel);
    if (!OneOf(m.WsyncHalt, {0, 0xFF})) return Violation("WsyncHalt not 0 or 0xFF", m.WsyncHalt);
    if (m.Paddle0Position < 33 || m.Paddle0Position > 220) return Violation("Paddle0Position outside 33..220", m.Paddle0Position);
    const struct { const char* name; int32_t pos; } positions[] = {
        {"PosBl outside 0..511", t.Ball.Position}, {"PosP0 outside 0..511", t.Player[0].Position}, {"PosM0 outside 0..511", t.Missile[0].Position},
        {"PosP1 outside 0..511", t.Player[1].Position}, {"PosM1 outside 0..511", t.Missile[1].Position}};
    for (const auto& p : positions)
        if (p.pos < 0 || p.pos > 511) return Violation(p.name, p.pos);
    if (!OneOf(t.Playfield.RightBase, {0, 5})) return Violation("PfRightBase not 0 or 5", t.Playfield.RightBase);
    if (t.ActivePriority != PriorityNormal && t.ActivePriority != PriorityPlayfieldFirst)
        return Violation("ActivePriority is neither priority table", 0);
    for (uint8_t w : {t.Ball.Width, t.Missile[0].Width, t.Missile[1].Width})
        if (!OneOf(w, {1, 2, 4, 8})) return Violation("ball or missile width not 1, 2, 4 or 8", w);
    for (uint8_t w : {t.Player[0].PixelWidth, t.Player[1].PixelWidth})
        if (!OneOf(w, {1, 2, 4})) return Violation("player pixel width not 1, 2 or 4", w);
    for (uint8_t c : {t.Player[0].Copies, t.Player[1].Copies})
        if (c < 1 || c > 3) return Violation("player copies outside 1..3", c);
    for (int32_t s : {t.Player[0].CopySpacing, t.Player[1].CopySpacing})
        if (!OneOf(s, {0, 16, 32, 64})) return Violation("copy spacing not 0, 16, 32 or 64", s);
    return nullptr;
}

// fuzz_load: any file contents through the console's loads, from a file and from memory.
// Before each load the machine holds a "previous cartridge" of marker bytes, so that what a
// load must keep can be told from what it wrote.
inline constexpr uint8_t PreviousByte = 0xA5;

inline void PutPreviousCartridge() {
    ClearMachineForTesting();
    std::memset(AddressSpace + CartridgeWindowBase, PreviousByte, 0x1000);
    std::memset(RomImage, PreviousByte, RomImageSize);
    Machine.Cart.BankScheme = BankF8;
    Machine.Cart.RomChecksum = 0x1234567;
    Machine.Cpu.PC = 0x1ABC;
    Machine.TraceIndex = 42;
}

inline const char* CheckPreviousCartridgeKept() {
    static uint8_t previous[MemoryBlockSize];
    std::memset(previous, 0, sizeof previous);
    std::memset(previous + CartridgeWindowBase, PreviousByte, 0x1000);
    std::memset(previous + RomImageOffset, PreviousByte, RomImageSize);
    if (std::memcmp(MemoryBlock, previous, MemoryBlockSize) != 0) return Violation("a rejected load changed the memory block", 0);
    if (Machine.Cart.BankScheme != BankF8) return Violation("a rejected load changed the scheme", 0);
    if (Machine.Cart.RomChecksum != 0x1234567) return Violation("a rejected load changed RomChecksum", Machine.Cart.RomChecksum);
    if (Machine.Cpu.PC != 0x1ABC) return Violation("a rejected load changed PC", Machine.Cpu.PC);
    if (Machine.TraceIndex != 42) return Violation("a rejected load changed TraceIndex", Machine.TraceIndex);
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
    uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) sum += data[i];
    if (Machine.Cart.RomChecksum != sum) return Violation("RomChecksum differs from the byte sum", Machine.Cart.RomChecksum);
    if (std::memcmp(RomImage, data, size) != 0) return Violation("RomImage differs from the image", 0);
    for (std::size_t i = size; i < RomImageSize; ++i)
        if (RomImage[i] != PreviousByte) return Violation("a RomImage byte beyond the image changed", static_cast<long>(i));
    const uint16_t vector = static_cast<uint16_t>(AddressSpace[0x1FFC] | AddressSpace[0x1FFD] << 8);
    if (Machine.Cpu.PC != (vector & 0x1FFF)) return Violation("PC is not the reset vector", Machine.Cpu.PC);
    if (Machine.TraceIndex != 0) return Violation("TraceIndex not cleared", Machine.TraceIndex);
    const BankHandler s = Machine.Cart.BankScheme;
    if (result.Scheme != SchemeOf(s)) return Violation("the load reports another scheme than it installed", 0);
    const bool schemeFits = size == 2048 || size == 4096 ? s == BankNone
                          : size == 8192                 ? s == BankF8 || s == BankF8SC || s == Bank3F || s == BankE0
                          : size == 12288                ? s == BankFA
                                                         : s == BankF6 || s == BankF6SC;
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

    ClearMachineForTesting();
    const LoadResult loaded = Console::LoadBytes({image, imageSize});
    if (schemeChoice == 0) {
        if (!loaded.Loaded()) return nullptr; // a rejected 12 KB image never runs
    } else {
        // A rejected 12 KB image leaves the RomImage alone: put it there to run it all the same.
        if (!loaded.Loaded()) std::memcpy(RomImage, image, imageSize);
        Machine.Cart.BankScheme = SchemeHandlers[static_cast<std::size_t>(schemeChoice - 1)];
        FillStartingWindow(Machine.Cart.BankScheme, imageSize);
    }
    const BankHandler scheme = Machine.Cart.BankScheme;

    static HeadlessSurface surface;
    cartridge_run::StartRun();
    for (int f = 0; f < frames; ++f) {
        if (static_cast<std::size_t>(f) < restSize) {
            const uint8_t event = data[size - 1 - f];
            const int key = Keys[event & 0x0F];
            if (event & 0x80 ? ApplyKeyDown(key) : ApplyKeyUp(key)) break; // Escape ends the run
        }
        const ConsoleFrame frame = cartridge_run::RunFrameWithSound(surface);
        if (!OneOf(frame.Status, {StatusGoOn, StatusFrameEnd, StatusJammed}))
            return Violation("a frame ended with a status other than 0, 4 or -1", frame.Status);
        if (const char* v = CheckMachineBounds()) return v;
        if (Machine.Cart.BankScheme != scheme) return Violation("the bank scheme changed during a run", 0);
    }
    return nullptr;
}

} // namespace fuzz
