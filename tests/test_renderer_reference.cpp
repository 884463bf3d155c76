// The emulation's renderer against the plain one of renderer_reference.cpp: both draw every line
// from the same machine state, and must leave the same status, the same 160 pixels and the same
// machine (collision word, processor, timer, every register image and RAM byte).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/cartridge_run.h"
#include "bus/bus.h"
#include "bus/register_addresses.h"
#include "bus/riot.h"
#include "tenbrook/console_state.h"
#include "core/machine.h"
#include "tia/video/frame.h"
#include "tia/video/renderer.h"
#include "renderer_reference.h"
#include "test_render_support.h"
#include "tests/fuzz/harness.h"

namespace {

using namespace render_test;

// Kept outside the functions: each holds the 8 KB image.
ConsoleSnapshot Before, FastAfter, ReferenceAfter;
std::array<uint8_t, StateFormat::Size> FastState, ReferenceState;

// Where a state byte lies, for the message.
std::string StatePlace(std::size_t offset) {
    char text[80];
    if (offset >= StateFormat::MemoryOffset && offset < StateFormat::ChecksumOffset)
        std::snprintf(text, sizeof text, "memory byte 0x%04zx", offset - StateFormat::MemoryOffset);
    else
        std::snprintf(text, sizeof text, "machine byte %zu of the state",
                      offset - StateFormat::MachineOffset);
    return text;
}

// The first way in which the two machines differ, or "" if they do not. Compared as state
// bytes, field by field, so that padding inside MachineState does not count.
std::string MachineDifference() {
    if (std::memcmp(&FastAfter, &ReferenceAfter, sizeof FastAfter) == 0) return {};
    Console::RestoreSnapshot(FastAfter);
    Console::SaveStateTo(FastState);
    Console::RestoreSnapshot(ReferenceAfter);
    Console::SaveStateTo(ReferenceState);
    for (std::size_t i = 0; i < StateFormat::ChecksumOffset; ++i)
        if (FastState[i] != ReferenceState[i])
            return StatePlace(i) + ": " + std::to_string(FastState[i]) + " against the reference's " +
                   std::to_string(ReferenceState[i]);
    return {};
}

// Draws the line with both renderers from the machine as it stands and leaves the machine and
// LineBuffer as the emulation's renderer left them. Returns the first difference, or "". The
// pixels compared are those the beam reached: all 160 unless the line was abandoned.
std::string CompareLine(RunStatus& status) {
    Console::TakeSnapshot(Before);
    status = RenderScanline();
    SyncTimer(); // the reference counts the timer at once; the emulation by the frame's end
    Console::TakeSnapshot(FastAfter);
    Console::RestoreSnapshot(Before);
    const RunStatus referenceStatus = reference::RenderLine();
    Console::TakeSnapshot(ReferenceAfter);

    std::string difference;
    if (status != referenceStatus) {
        difference = "status " + std::to_string(status) + " against the reference's " +
                     std::to_string(referenceStatus);
    } else {
        for (int32_t x = 0; x < reference::PixelsDrawn && difference.empty(); ++x)
            if (LineBuffer[x] != reference::Line[x])
                difference = "pixel " + std::to_string(x) + ": " + std::to_string(LineBuffer[x]) +
                             " against the reference's " + std::to_string(reference::Line[x]);
        if (difference.empty()) difference = MachineDifference();
    }
    Console::RestoreSnapshot(FastAfter);
    return difference;
}

// For the frames of a cartridge: the first difference of all the lines since it was cleared.
std::string FirstDifference;
int32_t LinesCompared = 0;

RunStatus CompareFrameLine() {
    RunStatus status;
    std::string difference = CompareLine(status);
    if (!difference.empty() && FirstDifference.empty())
        FirstDifference = "line " + std::to_string(FrameLines - Machine.LineCounter) + ": " + difference;
    ++LinesCompared;
    return status;
}

// Puts CompareFrameLine in the frame driver's hands for the length of a test.
class FramesCompared : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        UseLineRendererForTesting(CompareFrameLine);
        FirstDifference.clear();
        LinesCompared = 0;
    }
    void TearDown() override { UseLineRendererForTesting(nullptr); }
};

class RendererReferenceFrames : public FramesCompared, public ::testing::WithParamInterface<const char*> {};

// Every line of 300 frames of each of our cartridges, with the scripted keys of the
// bit-identity runs.
TEST_P(RendererReferenceFrames, EveryLineMatches) {
    using namespace cartridge_run;
    Runner runner;
    ASSERT_TRUE(runner.StartCartridge(CartridgePath(TENBROOK_CARTRIDGE_DIR, GetParam())));
    static HeadlessSurface surface;
    for (uint32_t frame = 1; frame <= 300; ++frame) {
        runner.ApplyScriptedKeys(frame);
        runner.RunFrameWithSound(surface);
        ASSERT_EQ(FirstDifference, "") << GetParam() << ", frame " << frame;
    }
    EXPECT_GE(LinesCompared, 300); // one a frame at least: long_jam jams in its first
}

INSTANTIATE_TEST_SUITE_P(RendererReference, RendererReferenceFrames,
                         ::testing::Values("kernel", "game", "sound", "playfield", "objects", "collide",
                                           "long_bankswitch", "long_jam", "long_novsync", "long_rsync",
                                           "long_wsync"),
                         [](const auto& info) { return std::string(info.param); });

// The committed inputs of the fuzz target that runs images (every bank scheme, tiny loops), run as
// the fuzz target runs them.
using RendererReferenceFuzz = FramesCompared;

TEST_F(RendererReferenceFuzz, CorpusInputsMatch) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(__FILE__).parent_path() / "fuzz" / "corpus" / "run";
    int inputs = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> input{std::istreambuf_iterator<char>(in), {}};
        FirstDifference.clear();
        const char* violation = fuzz::RunImageInput(input.data(), input.size());
        EXPECT_EQ(violation, nullptr) << entry.path();
        EXPECT_EQ(FirstDifference, "") << entry.path();
        ++inputs;
    }
    EXPECT_GE(inputs, 10);
    EXPECT_GT(LinesCompared, 1000);
}

// Generated lines: the machine set up by register writes, then lines of code.
class RendererReference : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        std::memset(AddressSpace + CartridgeWindowBase, Nop, 0x1000);
        Machine.Cpu.PC = CartridgeWindowBase;
    }
    // Compares `lines` lines from the machine as it stands, each ended as a frame ends it.
    static void ExpectLinesMatch(int lines, const std::string& what) {
        for (int line = 0; line < lines; ++line) {
            RunStatus status;
            const std::string difference = CompareLine(status);
            ASSERT_EQ(difference, "") << what << ", line " << line;
            if (status & StatusFrameEnd) return;
            EndLine();
        }
    }
};

// Every player size and copy pattern with every missile width, under every CTRLPF (reflection,
// score mode, priority, ball width), with the objects on one another, apart, and at both edges;
// the CPU halts in the blank, after an HMOVE on some lines.
TEST_F(RendererReference, EverySizeCopyPatternAndPriority) {
    struct Placement {
        int32_t P0, M0, P1, M1, Bl;
    };
    constexpr Placement Placements[] = {
        {40, 42, 44, 46, 43}, {0, 1, 2, 3, 0}, {159, 158, 157, 156, 159}, {10, 74, 90, 150, 12}, {96, 96, 96, 96, 96},
    };
    int checked = 0;
    for (unsigned nusiz = 0; nusiz < 64; nusiz += 1) {
        for (unsigned ctrlpf = 0; ctrlpf < 64; ctrlpf += 1) {
            if ((ctrlpf & 0x08) != 0) continue; // an unused bit
            for (const Placement& at : Placements) {
                ClearMachineForTesting();
                std::memset(AddressSpace + CartridgeWindowBase, Nop, 0x1000);
                const bool hmove = ((nusiz + ctrlpf) & 3) == 0;
                Load({StaZp, static_cast<uint8_t>(hmove ? HMOVE : WSYNC), StaZp, WSYNC});
                Write(NUSIZ0, static_cast<uint8_t>(nusiz));
                Write(NUSIZ1, static_cast<uint8_t>(nusiz ^ 0x35));
                Write(CTRLPF, static_cast<uint8_t>(ctrlpf));
                Write(COLUBK, 0x02);
                Write(COLUPF, (ctrlpf & 0x10) ? 0x44 : 0x00); // 0 too: the ball's "not drawn" colour
                Write(COLUP0, 0x1E);
                Write(COLUP1, 0x2E);
                Write(PF0, 0xA0);
                Write(PF1, 0x5A);
                Write(PF2, 0xC3);
                Write(REFP0, static_cast<uint8_t>(nusiz << 3));
                Write(REFP1, static_cast<uint8_t>(ctrlpf << 2));
                Write(GRP0, 0xB5);
                Write(GRP1, 0x8F); // GRP0 becomes the old GRP0 too
                Write(VDELP1, (nusiz & 8) ? 0x01 : 0x00);
                Write(ENAM0, 0x02);
                Write(ENAM1, 0x02);
                Write(ENABL, 0x02);
                Write(HMP0, 0x70);
                Write(HMM1, 0x80);
                Write(HMBL, 0x10);
                TiaState& tia = Machine.Tia;
                tia.Player[0].Position = at.P0;
                tia.Missile[0].Position = at.M0;
                tia.Player[1].Position = at.P1;
                tia.Missile[1].Position = at.M1;
                tia.Ball.Position = at.Bl;
                ExpectLinesMatch(2, "NUSIZ0 " + std::to_string(nusiz) + ", CTRLPF " + std::to_string(ctrlpf) +
                                        ", P0 at " + std::to_string(at.P0));
                if (HasFatalFailure()) return;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 64 * 32 * 5);
}

// Registers written in the blank and at random points of the visible line: every video register
// (HMOVE, RESxx, GRPx, ENAxx, VDELxx, NUSIZx, REFPx, CTRLPF, PFx, COLUxx and the others), the
// collision latches read and cleared, WSYNC now and then; from random register values and
// positions. Fixed seeds, so that a failure repeats.
TEST_F(RendererReference, RandomRegisterWritesAtRandomBeamPositions) {
    std::mt19937 random(20);
    const auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    const auto anyColour = [&](void) -> uint8_t { return below(4) == 0 ? 0 : static_cast<uint8_t>(random() & 0xFE); };
    constexpr uint16_t Video[] = {NUSIZ0, NUSIZ1, COLUP0, COLUP1, COLUPF, COLUBK, CTRLPF, REFP0, REFP1,
                                  PF0, PF1, PF2, RESP0, RESP1, RESM0, RESM1, RESBL, GRP0, GRP1,
                                  ENAM0, ENAM1, ENABL, HMP0, HMP1, HMM0, HMM1, HMBL, VDELP0, VDELP1,
                                  VDELBL, RESMP0, RESMP1, HMOVE, HMCLR, CXCLR, VBLANK};
    constexpr int Cases = 4000;
    for (int c = 0; c < Cases; ++c) {
        ClearMachineForTesting();
        std::memset(AddressSpace + CartridgeWindowBase, Nop, 0x1000);
        for (const uint16_t reg : Video) {
            if (reg == HMOVE || reg == HMCLR || reg == CXCLR || reg == VBLANK) continue;
            const bool colour = reg >= COLUP0 && reg <= COLUBK;
            Write(reg, colour ? anyColour() : static_cast<uint8_t>(random()));
        }
        TiaState& tia = Machine.Tia;
        tia.Player[0].Position = static_cast<int32_t>(below(160));
        tia.Missile[0].Position = static_cast<int32_t>(below(160));
        tia.Player[1].Position = static_cast<int32_t>(below(160));
        tia.Missile[1].Position = static_cast<int32_t>(below(160));
        tia.Ball.Position = static_cast<int32_t>(below(160));
        tia.CollisionWord = static_cast<uint16_t>(random());

        std::vector<uint8_t> code;
        while (code.size() < 900) {
            const uint32_t kind = below(20);
            if (kind < 11) {
                const uint16_t reg = Video[below(std::size(Video))];
                const bool colour = reg >= COLUP0 && reg <= COLUBK;
                const uint8_t value = colour ? anyColour() : static_cast<uint8_t>(random());
                code.insert(code.end(), {LdaImm, static_cast<uint8_t>(reg == VBLANK ? value & 0x40 : value), StaZp,
                                         static_cast<uint8_t>(reg)});
            } else if (kind < 15) {
                code.push_back(Nop);
            } else if (kind < 17) {
                code.insert(code.end(), {BitZp, static_cast<uint8_t>(CXM0P + below(8))});
            } else if (kind < 19) {
                code.insert(code.end(), {StaZp, static_cast<uint8_t>(0x80 + below(0x80))}); // RAM only
            } else if (below(4) == 0) {
                code.insert(code.end(), {StaZp, WSYNC});
            }
        }
        std::memcpy(AddressSpace + CartridgeWindowBase, code.data(), code.size());
        Machine.Cpu.PC = CartridgeWindowBase;
        ExpectLinesMatch(8, "case " + std::to_string(c));
        if (HasFatalFailure()) return;
    }
}

} // namespace
