#include "tenbrook/console_state.h"

#include <algorithm>
#include <array>
#include <concepts>
#include <cstring>
#include <type_traits>
#include <utility>

#include "bus/bank_schemes.h"
#include "bus/riot.h"
#include "tenbrook/console.h"
#include "tenbrook/timing.h"
#include "core/machine.h"
#include "tia/video/playfield.h"
#include "tia/video/registers.h"
#include "tia/video/renderer.h"

// A state holds MachineState and the AddressSpace image. What else the emulation keeps between
// calls does not carry over from one frame to the next, so a state leaves it out:
// - the renderer's line buffers (ObjectMask, the layers, LineBuffer), Copies and CoveredTo: each
//   line clears or sets them after its horizontal blank, before anything reads them, and
//   LineDrawnTo is NotDrawing between lines; a line that the frame's
//   end cuts short is copied nowhere, and the next frame starts a new line. The player layers are
//   never cleared, but a pixel of them is read only where that line's ObjectMask shows the player
//   or its missile drawn there.
// - the playfield's decoded rows (PlayfieldColours, PlayfieldMask): derived from TiaState, and
//   decoded again by a restore and at every frame's start.
// - SampleBuffer: every frame writes all of it.
// - the loader's staging buffer, the host and the sound device, which belong to loading and to
//   the front end.
// - the RomImage: a state restores only onto the cartridge it was saved with, which the header's
//   size and hash name. The bytes past RomSize are left over from earlier loads and no scheme of
//   an image of that size reads them.

namespace {

using namespace StateFormat;

// Pins the records' layout: a field added to one of them must get its place in Fields (and
// MachineSize grow with it) before this compiles again.
static_assert(sizeof(CpuState) == 16);
static_assert(sizeof(TiaState) == 104);
// RiotState's PendingCycles and PendingLimit are derived and not stored (SaveStateTo syncs first).
static_assert(sizeof(RiotState) == 32);
static_assert(sizeof(ToneChannel) == 10 && sizeof(AudioState) == 24);
static_assert(sizeof(CartridgeState) == 16);
static_assert(sizeof(MachineState) == 1248);
static_assert(MemorySize == AddressSpaceSize);
// A snapshot holds the record and the memory as they are, in bytes suitably aligned for them.
static_assert(sizeof(MachineState) == ConsoleSnapshot::MachineBytes);
static_assert(alignof(MachineState) <= alignof(ConsoleSnapshot));
static_assert(ConsoleSnapshot::MemoryBytes == AddressSpaceSize);

// The handler tables whose indices a state stores in place of the pointers.
constexpr std::array<TimerTickHandler, 4> TimerTicks{Tick1, Tick8, Tick64, Tick1024};
constexpr std::array<const uint8_t*, 2> Priorities{PriorityNormal, PriorityPlayfieldFirst};

template <std::unsigned_integral T>
void Put(uint8_t* at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

template <std::unsigned_integral T>
T Get(const uint8_t* at) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= uint64_t{at[i]} << (8 * i);
    return static_cast<T>(value);
}

// Every field of the machine in the state's order, for writing (M const) and reading alike, so
// that the two cannot drift apart. A signed field is stored as its two's-complement bytes; a
// handler as a one-byte index into its table. The cartridge's size is the header's.
template <class Io, class M>
constexpr void Fields(Io& io, M& m) {
    auto& cpu = m.Cpu;
    io(cpu.A); io(cpu.X); io(cpu.Y); io(cpu.P); io(cpu.PC); io(cpu.S);
    io(cpu.InstructionCycles); io(cpu.CurrentStatus);
    for (auto& bytes : m.TraceBytes) io(bytes);
    io(m.TraceIndex);
    io(m.CyclesInLine); io(m.NextCpuPixel); io(m.WsyncHalt); io(m.LineCounter); io(m.FrameCounter);
    io(m.SwchaInput); io(m.SwchbInput); io(m.Inpt4Input); io(m.Inpt5Input); io(m.Paddle0Position);

    auto& tia = m.Tia;
    for (auto& nibbles : tia.Playfield.Nibbles) io(nibbles);
    io(tia.Playfield.RightBase); io(tia.Playfield.ScoreMode);
    io.Handler(tia.ActivePriority, Priorities);
    io(tia.Playfield.Background); io(tia.Playfield.Colour); io(tia.Player[1].Colour); io(tia.Player[0].Colour);
    io(tia.Ball.Width); io(tia.Player[0].PixelWidth); io(tia.Player[1].PixelWidth); io(tia.Missile[0].Width); io(tia.Missile[1].Width);
    io(tia.Player[0].Copies); io(tia.Player[1].Copies); io(tia.Player[0].CopySpacing); io(tia.Player[1].CopySpacing);
    io(tia.Ball.Motion); io(tia.Player[0].Motion); io(tia.Missile[0].Motion); io(tia.Player[1].Motion); io(tia.Missile[1].Motion);
    io(tia.Ball.Position); io(tia.Player[0].Position); io(tia.Missile[0].Position); io(tia.Player[1].Position); io(tia.Missile[1].Position);
    io(tia.Player[0].OldGraphics); io(tia.Player[1].OldGraphics); io(tia.Ball.OldEnable); io(tia.CollisionWord);
    io(tia.VblankOn);
    uint8_t unused = 0; // once a flag of the renderer's, which now keeps nothing between lines
    io(unused);

    auto& riot = m.Riot;
    io(riot.TimerCount); io(riot.TimerPrescale);
    io.Handler(riot.TimerTick, TimerTicks);
    io(riot.TimerExpired);

    for (auto& channel : m.Audio.Channel) {
        io(channel.ToneDivider); io(channel.ToneCounter); io(channel.ToneVolume); io(channel.ToneLevel);
        io(channel.Poly4); io(channel.Poly5); io(channel.Poly9);
    }
    io(m.Audio.SampleStep); io(m.Audio.SampleAccumulator);

    io.Handler(m.Cart.BankScheme, SchemeHandlers);
    io(m.Cart.RomChecksum);
}

struct FieldCounter {
    std::size_t Bytes = 0;
    template <std::integral T>
    constexpr void operator()(const T&) { Bytes += sizeof(T); }
    template <class H, std::size_t N>
    constexpr void Handler(H, const std::array<H, N>&) { Bytes += 1; }
};

static_assert([] {
    FieldCounter counter;
    const MachineState machine{};
    Fields(counter, machine);
    return counter.Bytes;
}() == MachineSize);

class FieldWriter {
public:
    explicit FieldWriter(uint8_t* at) : At(at) {}

    template <std::integral T>
    void operator()(T value) {
        Put(At, static_cast<std::make_unsigned_t<T>>(value));
        At += sizeof(T);
    }
    // A handler outside its table (only a test can install one) is stored as the table's size,
    // which RestoreState refuses.
    template <class H, std::size_t N>
    void Handler(H handler, const std::array<H, N>& table) {
        static_assert(N < 256);
        (*this)(static_cast<uint8_t>(std::find(table.begin(), table.end(), handler) - table.begin()));
    }

private:
    uint8_t* At;
};

class FieldReader {
public:
    explicit FieldReader(const uint8_t* at) : At(at) {}

    template <std::integral T>
    void operator()(T& value) {
        value = static_cast<T>(Get<std::make_unsigned_t<T>>(At));
        At += sizeof(T);
    }
    template <class H, std::size_t N>
    void Handler(H& handler, const std::array<H, N>& table) {
        const uint8_t index = *At++;
        if (index < N)
            handler = table[index];
        else
            OutOfRange = true;
    }

    bool OutOfRange = false;

private:
    const uint8_t* At;
};

template <class T, std::size_t N>
bool OneOf(const T (&values)[N], T value) {
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

// What the register writes and the beam can give between frames, whatever a cartridge does. A
// state whose checksum is right but whose fields are not, one made by hand, would otherwise take
// the renderer outside its buffers and tables: a width or the playfield's base indexes them, and
// a motion, position or cycle count far out overflows the beam's arithmetic. nullptr when the
// machine is inside them, else what is outside.
constexpr int32_t CycleBand = 160;
constexpr int32_t PositionLimit = 512;

bool IsPlayerPattern(uint8_t copies, int32_t spacing, uint8_t pixelWidth) {
    return std::any_of(std::begin(PlayerPatterns), std::end(PlayerPatterns), [&](const PlayerPattern& p) {
        return p.Copies == copies && p.Spacing == spacing && p.PixelsPerBit == pixelWidth;
    });
}

const char* OutsideStateBands(const MachineState& m) {
    const TiaState& t = m.Tia;
    if (t.Playfield.RightBase != 0 && t.Playfield.RightBase != 5) return "the playfield's right base not 0 or 5";
    // A nibble indexes the renderer's 16-entry table of a group's pixels.
    for (const uint8_t nibble : t.Playfield.Nibbles)
        if (nibble > 0x0F) return "a playfield nibble above 0x0F";
    if (t.Playfield.ScoreMode > 1) return "the playfield's score mode not 0 or 1";
    if (t.VblankOn > 1) return "VblankOn not 0 or 1";
    for (const uint8_t width : {t.Ball.Width, t.Missile[0].Width, t.Missile[1].Width})
        if (!OneOf(ObjectWidths, width)) return "a ball or missile width not 1, 2, 4 or 8";
    if (!IsPlayerPattern(t.Player[0].Copies, t.Player[0].CopySpacing, t.Player[0].PixelWidth) ||
        !IsPlayerPattern(t.Player[1].Copies, t.Player[1].CopySpacing, t.Player[1].PixelWidth))
        return "a player's copies, spacing and width not one of NUSIZ's patterns";
    for (const int32_t motion : {t.Ball.Motion, t.Player[0].Motion, t.Missile[0].Motion, t.Player[1].Motion, t.Missile[1].Motion})
        if (motion < MotionOf(0x70) || motion > MotionOf(0x80)) return "a motion outside HMxx's values";
    for (const int32_t position : {t.Ball.Position, t.Player[0].Position, t.Missile[0].Position, t.Player[1].Position, t.Missile[1].Position})
        if (position < 0 || position >= PositionLimit) return "an object's position outside 0..511";
    if (m.CyclesInLine < -CycleBand || m.CyclesInLine > CycleBand) return "CyclesInLine outside -160..160";
    return nullptr;
}

// Between the frames of a run the frame driver's counters are in their bands too; a state is not
// held to them, as it may be saved before a run has set them.
constexpr int32_t NextPixelBand = 512;
constexpr int32_t PaddleLeast = 33;
constexpr int32_t PaddleMost = 220;

const char* OutsideRunBands(const MachineState& m) {
    if (const char* outside = OutsideStateBands(m)) return outside;
    if (m.LineCounter < 0 || m.LineCounter > Timing::MostFrameLines) return "LineCounter outside 0..299";
    if (m.NextCpuPixel < -NextPixelBand || m.NextCpuPixel > NextPixelBand) return "NextCpuPixel outside -512..512";
    if (m.WsyncHalt != 0 && m.WsyncHalt != 0xFF) return "WsyncHalt not 0 or 0xFF";
    if (m.Paddle0Position < PaddleLeast || m.Paddle0Position > PaddleMost) return "Paddle0Position outside 33..220";
    if (m.Tia.ActivePriority != PriorityNormal && m.Tia.ActivePriority != PriorityPlayfieldFirst)
        return "ActivePriority is neither priority table";
    return nullptr;
}

// The cartridge's hash, kept with a copy of the bytes it was taken of. Every save and restore
// needs it, and hashing is the slow part of both: a 16 KB image takes longer than the rest of a
// state. Comparing with the copy is fast and sees any change to the RomImage, a load's or a test's.
uint64_t CartridgeHash() {
    static uint8_t hashedImage[RomImageSize];
    static std::size_t hashedSize = 0;
    static uint64_t hash = FnvOffsetBasis;
    const std::size_t size = std::min<std::size_t>(Machine.Cart.RomSize, RomImageSize);
    if (size != hashedSize || std::memcmp(hashedImage, RomImage, size) != 0) {
        std::memcpy(hashedImage, RomImage, size);
        hashedSize = size;
        hash = Fnv1a64(std::span<const uint8_t>(RomImage, size));
    }
    return hash;
}

} // namespace

namespace Console {

void SaveStateTo(std::span<uint8_t, Size> out) {
    SyncTimer(); // already done at every frame's end; a state never holds cycles still to count
    uint8_t* const state = out.data();
    std::memcpy(state + MagicOffset, Magic, sizeof Magic);
    Put(state + VersionOffset, Version);
    Put(state + RomSizeOffset, Machine.Cart.RomSize);
    Put(state + RomHashOffset, CartridgeHash());
    FieldWriter writer(state + MachineOffset);
    Fields(writer, std::as_const(Machine));
    std::memcpy(state + MemoryOffset, AddressSpace, AddressSpaceSize);
    Put(state + ChecksumOffset, Fnv1a64(out.first(ChecksumOffset)));
}

std::vector<uint8_t> SaveState() {
    std::vector<uint8_t> state(Size);
    SaveStateTo(std::span<uint8_t, Size>(state.data(), Size));
    return state;
}

bool RestoreState(std::span<const uint8_t> state) {
    if (state.size() != Size) return false;
    const uint8_t* const bytes = state.data();
    if (std::memcmp(bytes + MagicOffset, Magic, sizeof Magic) != 0) return false;
    if (Get<uint16_t>(bytes + VersionOffset) != Version) return false;
    if (Get<uint64_t>(bytes + ChecksumOffset) != Fnv1a64(state.first(ChecksumOffset))) return false;
    const uint32_t romSize = Get<uint32_t>(bytes + RomSizeOffset);
    if (romSize != Machine.Cart.RomSize || Get<uint64_t>(bytes + RomHashOffset) != CartridgeHash())
        return false;

    // Read into a copy first: a refused state leaves the machine as it was.
    MachineState restored{};
    FieldReader reader(bytes + MachineOffset);
    Fields(reader, restored);
    if (reader.OutOfRange || OutsideStateBands(restored) != nullptr) return false;
    restored.Cart.RomSize = romSize;
    Machine = restored;
    std::memcpy(AddressSpace, bytes + MemoryOffset, AddressSpaceSize);
    DecodePlayfield();
    return true;
}

const char* OutsideBandsBetweenFrames() { return OutsideRunBands(Machine); }

std::span<const uint8_t> CartridgeImage() {
    return {RomImage, std::min<std::size_t>(Machine.Cart.RomSize, RomImageSize)};
}

// The handlers in a snapshot are the process's own pointers, which stay valid within it.
static_assert(std::is_trivially_copyable_v<MachineState>);

void TakeSnapshot(ConsoleSnapshot& out) {
    std::memcpy(out.Record, &Machine, sizeof Machine);
    std::memcpy(out.Memory, AddressSpace, AddressSpaceSize);
}

void RestoreSnapshot(const ConsoleSnapshot& snapshot) {
    std::memcpy(&Machine, snapshot.Record, sizeof Machine);
    std::memcpy(AddressSpace, snapshot.Memory, AddressSpaceSize);
    DecodePlayfield();
}

} // namespace Console
