// The console's saved states: a restored state runs exactly the frames the saved machine would
// have run, on our cartridges and on generated images of every bank-switching scheme, and
// RestoreState refuses anything else without touching the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "bus/bank_schemes.h"
#include "bus/cartridge.h"
#include "bus/riot.h"
#include "tenbrook/console.h"
#include "tenbrook/console_state.h"
#include "core/machine.h"
#include "tia/video/registers.h"
#include "tia/video/renderer.h"
#include "frontend/display/surface.h"
#include "test_cartridge_support.h"

namespace {

using State = std::vector<uint8_t>;
using StateFormat::Fnv1a64;

// Inputs that change from frame to frame: both joysticks turn through their directions, the fire
// buttons go down and up, and now and then Game Reset or Game Select is pressed.
ConsoleInputs InputsOf(uint32_t frame) {
    static constexpr uint8_t Directions[] = {0xFF, 0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE, 0x66};
    ConsoleInputs inputs;
    inputs.Swcha = Directions[(frame / 3) % std::size(Directions)];
    inputs.Inpt4 = frame % 7 < 2 ? 0x00 : 0x80;
    inputs.Inpt5 = frame % 11 < 3 ? 0x00 : 0x80;
    inputs.Swchb = frame % 50 == 7 ? 0x3E : frame % 50 == 31 ? 0x3D : 0x3F;
    return inputs;
}

class ConsoleState : public ::testing::Test {
protected:
    void SetUp() override { ClearMachineForTesting(); }

    static bool StartCartridge(const std::string& name) {
        const std::string path = std::string(TENBROOK_CARTRIDGE_DIR "/") + name + ".bin";
        if (!Console::LoadFile(path.c_str()).Loaded()) return false;
        Console::StartRun();
        return true;
    }

    // Frames first .. first + count - 1 with InputsOf; the hash of their pictures, samples,
    // statuses and line counts. The surface is cleared first: the rows a frame leaves undrawn
    // hold what the frames before drew, which is no part of the machine.
    static uint64_t RunFrames(uint32_t first, uint32_t count) {
        std::memset(Surface.Pixels, 0, sizeof Surface.Pixels);
        uint64_t hash = StateFormat::FnvOffsetBasis;
        for (uint32_t frame = first; frame < first + count; ++frame) {
            const ConsoleFrame output = Console::RunFrame(InputsOf(frame), Surface.RowTable);
            hash = Fnv1a64(std::span<const uint8_t>(&Surface.Pixels[0][0], sizeof Surface.Pixels), hash);
            hash = Fnv1a64(output.Samples, hash);
            const int32_t endings[2] = {output.Status, output.Lines};
            hash = Fnv1a64(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(endings), sizeof endings), hash);
        }
        return hash;
    }

    // Other values in every byte of the machine and of the AddressSpace, so that whatever a
    // restore left out shows in the frames after it. The handlers and the fields that index the
    // renderer's tables get other values that the emulation can hold; the cartridge stays.
    static void Scramble(uint8_t pattern) {
        const uint32_t romSize = Machine.Cart.RomSize;
        std::memset(static_cast<void*>(&Machine), pattern, sizeof Machine);
        std::memset(AddressSpace, static_cast<uint8_t>(~pattern), AddressSpaceSize);
        Machine.Cart.RomSize = romSize;
        Machine.Cart.BankScheme = Machine.Cart.BankScheme == BankNone ? BankF8 : BankNone;
        Machine.Riot.TimerTick = Tick8;
        TiaState& tia = Machine.Tia;
        tia.ActivePriority = PriorityPlayfieldFirst;
        tia.Playfield.RightBase = 5;
        tia.Ball.Width = tia.Missile[0].Width = tia.Missile[1].Width = 8;
        tia.Player[0].Copies = tia.Player[1].Copies = PlayerPatterns[6].Copies;
        tia.Player[0].CopySpacing = tia.Player[1].CopySpacing = PlayerPatterns[6].Spacing;
        tia.Player[0].PixelWidth = tia.Player[1].PixelWidth = PlayerPatterns[6].PixelsPerBit;
        tia.Ball.Motion = tia.Player[0].Motion = tia.Missile[0].Motion = tia.Player[1].Motion = tia.Missile[1].Motion = 5;
        tia.Ball.Position = tia.Player[0].Position = tia.Missile[0].Position = tia.Player[1].Position = tia.Missile[1].Position = 77;
        Machine.CyclesInLine = 30;
    }

    // Saves after `lead` frames, runs `count` frames, restores and runs them again: the same
    // frames, and the same machine after them, even from a machine that held other values in
    // every field.
    static void ExpectReplay(uint32_t lead, uint32_t count) {
        RunFrames(1, lead);
        const State saved = Console::SaveState();
        const uint64_t expected = RunFrames(lead + 1, count);
        const State after = Console::SaveState();
        ASSERT_NE(after, saved);

        for (const uint8_t pattern : {0xA5, 0x5A}) { // each bit both ways
            SCOPED_TRACE(int{pattern});
            Scramble(pattern);
            ASSERT_TRUE(Console::RestoreState(saved));
            EXPECT_EQ(Console::SaveState(), saved); // nothing in a state comes from outside it
            EXPECT_EQ(RunFrames(lead + 1, count), expected);
            EXPECT_EQ(Console::SaveState(), after);
        }
    }

    static inline HeadlessSurface Surface;
};

TEST_F(ConsoleState, HasTheFixedSizeAndHeader) {
    ASSERT_TRUE(StartCartridge("game"));
    const State state = Console::SaveState();
    ASSERT_EQ(state.size(), StateFormat::Size);
    EXPECT_EQ(std::memcmp(state.data(), "TBST", 4), 0);
    EXPECT_EQ(state[StateFormat::VersionOffset], 1);
    EXPECT_EQ(state[StateFormat::VersionOffset + 1], 0);
    // The cartridge's size, little-endian.
    EXPECT_EQ(state[StateFormat::RomSizeOffset], 0x00);
    EXPECT_EQ(state[StateFormat::RomSizeOffset + 1], 0x10);
    EXPECT_EQ(state[StateFormat::RomSizeOffset + 2], 0x00);
    const uint64_t romHash = Fnv1a64(std::span<const uint8_t>(RomImage, 0x1000));
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(state[StateFormat::RomHashOffset + i], static_cast<uint8_t>(romHash >> (8 * i))) << i;
}

class OurCartridges : public ConsoleState, public ::testing::WithParamInterface<const char*> {};

// game: sound and both joysticks; kernel: all five objects; sound: every waveform;
// long_bankswitch: an F8 image switching banks on every data access.
TEST_P(OurCartridges, RestoredStateRunsTheSameFrames) {
    ASSERT_TRUE(StartCartridge(GetParam()));
    ExpectReplay(45, 90);
}

INSTANTIATE_TEST_SUITE_P(States, OurCartridges, ::testing::Values("game", "kernel", "sound", "long_bankswitch"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ConsoleState, RestoresOnlyOntoTheCartridgeItWasSavedWith) {
    ASSERT_TRUE(StartCartridge("game"));
    RunFrames(1, 30);
    const State saved = Console::SaveState();
    const uint64_t expected = RunFrames(31, 60);
    const State after = Console::SaveState();

    // kernel has game's size; long_bankswitch another size.
    for (const char* other : {"kernel", "long_bankswitch"}) {
        SCOPED_TRACE(other);
        ASSERT_TRUE(StartCartridge(other));
        RunFrames(1, 25);
        const State otherState = Console::SaveState();
        EXPECT_FALSE(Console::RestoreState(saved));
        EXPECT_EQ(Console::SaveState(), otherState);
    }

    // The same image loaded again, its run not even started: the state takes over.
    ASSERT_TRUE(Console::LoadFile(TENBROOK_CARTRIDGE_DIR "/game.bin").Loaded());
    ASSERT_TRUE(Console::RestoreState(saved));
    EXPECT_EQ(Console::SaveState(), saved);
    EXPECT_EQ(RunFrames(31, 60), expected);
    EXPECT_EQ(Console::SaveState(), after);
}

// Generated images of the schemes whose banks are switched, each running a small frame loop
// from a copy of its code that stays in the window. Every frame it picks a bank (or slice) from a
// RAM counter and the joystick, shows a byte of that bank as the background colour and plays
// another as channel 0's pitch; where the scheme has cartridge RAM it stores the counter into cell
// X and plays channel 1 at the value of cell X ^ 1, stored in an earlier frame. Around that, what
// else a state must carry from frame to frame: player 0 moves one pixel per frame by a motion set
// once, shown in the colour of its collision with the playfield in the frame before; the
// playfield shows the RIOT timer, set every 16 frames; both channels play the polynomial counters.
struct SchemeImage {
    const char* Name;
    CartridgeScheme Scheme;
    std::size_t Size;
    uint32_t Sum;                        // a byte sum that selects the scheme
    uint16_t CodeOrigin;                 // where the code runs
    std::vector<std::size_t> CodeCopies; // image offsets of its copies
    std::vector<uint8_t> Switch;         // picks the bank or slice in X
    uint8_t BankMask;                    // X's range
    uint16_t Shown, Played;              // addresses of the bytes shown and played
    uint16_t RamReadPort;                // 0: no cartridge RAM
};

void PrintTo(const SchemeImage& image, std::ostream* out) { *out << image.Name; }

uint8_t Low(uint16_t a) { return static_cast<uint8_t>(a & 0xFF); }
uint8_t High(uint16_t a) { return static_cast<uint8_t>(a >> 8); }

std::vector<uint8_t> SchemeCode(const SchemeImage& s) {
    std::vector<uint8_t> code = {
        0xA9, 0x10, 0x85, 0x20,       // LDA #$10, STA HMP0: one pixel left per HMOVE
        0xA9, 0xFF, 0x85, 0x1B,       // LDA #$FF, STA GRP0
        0x85, 0x0F, 0x8D, 0x96, 0x02, // STA PF2, STA TIM64T
    };
    const auto frame = static_cast<uint16_t>(s.CodeOrigin + code.size());
    const std::vector<uint8_t> lines = {
        0xA9, 0x02, 0x85, 0x00,       // LDA #2, STA VSYNC: the frame ends here
        0xA9, 0x00, 0x85, 0x00,       // LDA #0, STA VSYNC
        0xA5, 0x02, 0x85, 0x06,       // LDA CXP0FB, STA COLUP0
        0x85, 0x2C, 0x85, 0x2A,       // STA CXCLR, STA HMOVE
        0xAD, 0x84, 0x02, 0x85, 0x08, // LDA INTIM, STA COLUPF
        0xA0, 0x08,                   // LDY #8
        0x85, 0x02, 0x88, 0xD0, 0xFB, // STA WSYNC, DEY, BNE: eight lines
        0xE6, 0x80, 0xA5, 0x80,       // INC $80, LDA $80
        0x4D, 0x80, 0x02,             // EOR SWCHA
        0x29, s.BankMask, 0xAA,       // AND #mask, TAX
    };
    code.insert(code.end(), lines.begin(), lines.end());
    code.insert(code.end(), s.Switch.begin(), s.Switch.end());
    const std::vector<uint8_t> sound = {
        0xAD, Low(s.Shown), High(s.Shown), 0x85, 0x09,   // LDA shown, STA COLUBK
        0xAD, Low(s.Played), High(s.Played), 0x85, 0x17, // LDA played, STA AUDF0
        0xA9, 0x03, 0x85, 0x15, 0xA9, 0x0F, 0x85, 0x19,  // AUDC0 3, AUDV0 15
        0x85, 0x1A, 0x85, 0x18, 0xA9, 0x08, 0x85, 0x16,  // AUDV1 15, AUDF1 15, AUDC1 8
    };
    code.insert(code.end(), sound.begin(), sound.end());
    if (s.RamReadPort != 0) {
        const std::vector<uint8_t> ram = {
            0xA5, 0x80, 0x9D, 0x00, 0xF0,                              // LDA $80, STA $F000,X
            0x8A, 0x49, 0x01, 0xA8,                                    // TXA, EOR #1, TAY
            0xB9, Low(s.RamReadPort), High(s.RamReadPort), 0x85, 0x18, // LDA read port,Y, STA AUDF1
        };
        code.insert(code.end(), ram.begin(), ram.end());
    }
    const std::vector<uint8_t> timer = {
        0xA5, 0x80, 0x29, 0x0F, 0xD0, 0x05, // LDA $80, AND #15, BNE past the next two
        0xA9, 0xFF, 0x8D, 0x96, 0x02,       // LDA #$FF, STA TIM64T
        0x4C, Low(frame), High(frame),      // JMP to the frame's start
    };
    code.insert(code.end(), timer.begin(), timer.end());
    return code;
}

std::vector<uint8_t> BuildSchemeImage(const SchemeImage& s) {
    std::map<std::size_t, uint8_t> fixed;
    const std::vector<uint8_t> code = SchemeCode(s);
    for (const std::size_t at : s.CodeCopies) {
        for (std::size_t i = 0; i < code.size(); ++i) fixed[at + i] = code[i];
        fixed.merge(cartridge_test::Vector((at | 0xFFF) - 3, s.CodeOrigin)); // the reset vector of its 4 KB
    }
    return cartridge_test::BuildImage(s.Size, s.Sum, fixed);
}

// LDA hot spot,X for the hot spots from `first`.
std::vector<uint8_t> HotSpotRead(uint16_t first) { return {0xBD, Low(first), High(first)}; }

const SchemeImage SchemeImages[] = {
    {"F8", CartridgeScheme::F8, 0x2000, 800000, 0xF400, {0x0400, 0x1400}, HotSpotRead(0xFFF8), 3, 0xF300, 0xF300, 0},
    {"F6", CartridgeScheme::F6, 0x4000, 1800000, 0xF400, {0x0400, 0x1400, 0x2400, 0x3400}, HotSpotRead(0xFFF6), 3,
     0xF300, 0xF300, 0},
    {"F8SC", CartridgeScheme::F8SC, 0x2000, static_cast<uint32_t>(ChecksumsF8SC[0]), 0xF400, {0x0400, 0x1400},
     HotSpotRead(0xFFF8), 3, 0xF300, 0xF300, 0xF080},
    {"F6SC", CartridgeScheme::F6SC, 0x4000, static_cast<uint32_t>(ChecksumsF6SC[0]), 0xF400,
     {0x0400, 0x1400, 0x2400, 0x3400}, HotSpotRead(0xFFF6), 3, 0xF300, 0xF300, 0xF080},
    {"FA", CartridgeScheme::FA, 0x3000, static_cast<uint32_t>(ChecksumsFA[0]), 0xF400, {0x0400, 0x1400, 0x2400},
     HotSpotRead(0xFFF8), 3, 0xF300, 0xF300, 0xF100},
    // Segment 0 and segment 1 each get slice X; the code runs in segment 3, always slice 7.
    {"E0", CartridgeScheme::E0, 0x2000, static_cast<uint32_t>(ChecksumsE0[0]), 0xFC00, {0x1C00},
     {0xBD, 0xE0, 0xFF, 0xBD, 0xE8, 0xFF}, 7, 0xF000, 0xF400, 0},
    // TXA, STA $3F: the lower 2 KB get bank X; the code runs in the upper 2 KB, the last bank.
    {"3F", CartridgeScheme::Bank3F, 0x2000, static_cast<uint32_t>(Checksums3F[0]), 0xF800, {0x1800},
     {0x8A, 0x85, 0x3F}, 3, 0xF000, 0xF000, 0},
};

class BankSchemeImages : public ConsoleState, public ::testing::WithParamInterface<SchemeImage> {};

TEST_P(BankSchemeImages, RestoredStateRunsTheSameFrames) {
    const SchemeImage& s = GetParam();
    const std::vector<uint8_t> image = BuildSchemeImage(s);
    ASSERT_EQ(Console::LoadBytes(image).Scheme, s.Scheme);
    Console::StartRun();
    ExpectReplay(20, 60);

    // The frames did switch: the window showed more than one bank's byte.
    std::set<uint8_t> shown;
    for (uint32_t frame = 200; frame < 230; ++frame) {
        RunFrames(frame, 1);
        shown.insert(AddressSpace[s.Shown & 0x1FFF]);
    }
    EXPECT_GT(shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(States, BankSchemeImages, ::testing::ValuesIn(SchemeImages),
                         [](const auto& info) { return std::string(info.param.Name); });

// Refused states: bytes spoiled after saving (resealed with a checksum that fits them where the
// checksum is not what is tested), or a machine holding a value no state may hold, saved as it is.
// Reseal writes the checksum of all but the last 8 bytes into those 8, whatever the length.
void Reseal(State& s) {
    const std::size_t end = s.size() - 8;
    const uint64_t checksum = Fnv1a64(std::span<const uint8_t>(s.data(), end));
    for (std::size_t i = 0; i < 8; ++i) s[end + i] = static_cast<uint8_t>(checksum >> (8 * i));
}

// Puts `index` into the byte that stores the timer's handler: the one byte in which the state
// differs from that of the same machine with another handler.
void SetTimerTickIndex(State& s, uint8_t index) {
    const TimerTickHandler kept = Machine.Riot.TimerTick;
    Machine.Riot.TimerTick = kept == Tick8 ? Tick64 : Tick8;
    const State other = Console::SaveState();
    Machine.Riot.TimerTick = kept;
    const auto end = s.begin() + StateFormat::ChecksumOffset;
    *std::mismatch(s.begin(), end, other.begin()).first = index;
    Reseal(s);
}

void ForeignTick(int32_t) {}
uint8_t ForeignScheme(uint32_t, uint8_t d) { return d; }
constexpr uint8_t ForeignPriority[64] = {};

struct Refusal {
    const char* Name;
    void (*SpoilMachine)();   // before saving, or nullptr
    void (*SpoilState)(State&); // after saving, or nullptr
};

const Refusal Refusals[] = {
    {"Empty", nullptr, [](State& s) { s.clear(); }},
    {"HeaderOnly", nullptr, [](State& s) { s.resize(StateFormat::HeaderSize); }},
    {"OneByteShort", nullptr, [](State& s) { s.pop_back(); }},
    {"OneByteLonger", nullptr, [](State& s) { s.push_back(0); }},
    {"OneByteShortResealed", nullptr,
     [](State& s) {
         s.erase(s.begin() + StateFormat::ChecksumOffset - 1);
         Reseal(s);
     }},
    {"OneByteLongerResealed", nullptr,
     [](State& s) {
         s.insert(s.begin() + StateFormat::ChecksumOffset, 0);
         Reseal(s);
     }},
    {"ChecksumChanged", nullptr, [](State& s) { s.back() ^= 0x80; }},
    {"RamByteChanged", nullptr, [](State& s) { s[StateFormat::MemoryOffset + 0x80] ^= 0x01; }},
    {"MachineByteChanged", nullptr, [](State& s) { s[StateFormat::MachineOffset] ^= 0x01; }},
    {"OtherMagic", nullptr,
     [](State& s) {
         s[StateFormat::MagicOffset + 3] = 'X';
         Reseal(s);
     }},
    {"Version2", nullptr,
     [](State& s) {
         s[StateFormat::VersionOffset] = 2;
         Reseal(s);
     }},
    {"Version256", nullptr,
     [](State& s) {
         s[StateFormat::VersionOffset + 1] = 1;
         Reseal(s);
     }},
    {"OtherCartridgeHash", nullptr,
     [](State& s) {
         s[StateFormat::RomHashOffset + 7] ^= 0x01;
         Reseal(s);
     }},
    {"OtherCartridgeSize", nullptr,
     [](State& s) {
         s[StateFormat::RomSizeOffset + 1] = 0x20;
         Reseal(s);
     }},
    {"TimerTickIndex4", nullptr, [](State& s) { SetTimerTickIndex(s, 4); }},
    {"TimerTickIndex255", nullptr, [](State& s) { SetTimerTickIndex(s, 255); }},
    {"SchemeOutsideItsTable", [] { Machine.Cart.BankScheme = ForeignScheme; }, nullptr},
    {"TimerTickOutsideItsTable", [] { Machine.Riot.TimerTick = ForeignTick; }, nullptr},
    {"PriorityOutsideItsTable", [] { Machine.Tia.ActivePriority = ForeignPriority; }, nullptr},
    {"BallWidth", [] { Machine.Tia.Ball.Width = 200; }, nullptr},
    {"MissileWidth", [] { Machine.Tia.Missile[1].Width = 3; }, nullptr},
    {"PlayerPattern", [] { Machine.Tia.Player[0].Copies = 3; Machine.Tia.Player[0].CopySpacing = 64; }, nullptr},
    {"PlayerPixelWidth", [] { Machine.Tia.Player[1].PixelWidth = 64; }, nullptr},
    {"PlayfieldBase", [] { Machine.Tia.Playfield.RightBase = 9; }, nullptr},
    {"PlayfieldNibble", [] { Machine.Tia.Playfield.Nibbles[14] = 0xFF; }, nullptr},
    {"PlayfieldScoreMode", [] { Machine.Tia.Playfield.ScoreMode = 2; }, nullptr},
    {"VblankFlag", [] { Machine.Tia.VblankOn = 7; }, nullptr},
    {"Motion", [] { Machine.Tia.Missile[0].Motion = 1 << 20; }, nullptr},
    {"Position", [] { Machine.Tia.Ball.Position = -1; }, nullptr},
    {"CyclesInLine", [] { Machine.CyclesInLine = 1 << 24; }, nullptr},
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.Name; }

class Refused : public ConsoleState, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, LeavesTheMachineUntouched) {
    const Refusal& refusal = GetParam();
    ASSERT_TRUE(StartCartridge("game"));
    RunFrames(1, 20);
    State spoiled;
    if (refusal.SpoilMachine) {
        const State good = Console::SaveState();
        refusal.SpoilMachine();
        spoiled = Console::SaveState();
        ASSERT_TRUE(Console::RestoreState(good));
    } else {
        spoiled = Console::SaveState();
        refusal.SpoilState(spoiled);
    }
    RunFrames(21, 5); // the machine moves on from the state
    const State before = Console::SaveState();
    const std::vector<uint8_t> romBefore(RomImage, RomImage + RomImageSize);

    EXPECT_FALSE(Console::RestoreState(spoiled));
    EXPECT_EQ(Console::SaveState(), before);
    EXPECT_EQ(std::vector<uint8_t>(RomImage, RomImage + RomImageSize), romBefore);
}

INSTANTIATE_TEST_SUITE_P(States, Refused, ::testing::ValuesIn(Refusals),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
