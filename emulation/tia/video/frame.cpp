#include "tia/video/frame.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "bus/register_addresses.h"
#include "bus/riot.h"
#include "tia/audio/samples.h"
#include "tia/video/beam.h"
#include "tia/video/playfield.h"
#include "tia/video/renderer.h"

namespace {

constexpr uint8_t PaddleLowest = 33, PaddleHighest = 220;

LineRenderer RenderLine = RenderScanline;

void SteerPaddle() {
    const uint8_t swcha = Machine.SwchaInput;
    uint8_t& paddle = Machine.Paddle0Position;
    if (!(swcha & 0x40) && paddle > PaddleLowest) --paddle;
    if (!(swcha & 0x80) && paddle < PaddleHighest) ++paddle;
}

// Per surface row from the top: whether the last frame changed it.
uint8_t ChangedRows[SurfaceRows] = {};

// Sixteen bytes as one value: GCC and Clang compile its operations to the host's vector
// instructions (SSE2 on x86-64, NEON on ARM), and to plain code elsewhere.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline Bytes16 Load16(const uint8_t* at) {
    Bytes16 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

inline void Store16(uint8_t* at, Bytes16 v) { std::memcpy(at, &v, sizeof v); }

inline bool AnyByteSet(Bytes16 v) {
    uint64_t words[2];
    std::memcpy(words, &v, sizeof words);
    return (words[0] | words[1]) != 0;
}

// The line goes into its row (visual row FrameLines - LineCounter), each pixel doubled, and the
// row is marked changed where it did not hold those bytes: a front end converts only those rows.
// One pass does the doubling, the comparison and the store, sixteen pixels at a time; a row is
// rewritten whether it changed or not, which costs less than a second pass over it.
void CopyLine(uint8_t* row) {
    static_assert(VisiblePixels % 16 == 0);
    Bytes16 difference{};
    if (Machine.Tia.VblankOn) { // black: the row is rewritten only where it was not
        for (int32_t x = 0; x < 2 * VisiblePixels; x += 16) difference |= Load16(row + x);
        if (AnyByteSet(difference)) std::memset(row, 0, 2 * VisiblePixels);
    } else {
        for (int32_t x = 0; x < VisiblePixels; x += 16) {
            const Bytes16 pixels = Load16(LineBuffer + x);
            const Bytes16 left = __builtin_shufflevector(pixels, pixels, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
            const Bytes16 right =
                __builtin_shufflevector(pixels, pixels, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
            uint8_t* const at = row + 2 * x;
            difference |= (Load16(at) ^ left) | (Load16(at + 16) ^ right);
            Store16(at, left);
            Store16(at + 16, right);
        }
    }
    ChangedRows[FrameLines - Machine.LineCounter] = AnyByteSet(difference) ? 1 : 0;
}

// A halted CPU sleeps to the line end and restarts at cycle 0. An instruction can end past the
// line end (when a frame was cut late in a line), which leaves nothing to sleep: never a negative count.
void EndHaltedLine() {
    const int32_t sleep = CyclesPerLine - Machine.CyclesInLine;
    if (sleep > 0) CountTimerCycles(static_cast<uint32_t>(sleep));
    Machine.CyclesInLine = 0;
}

// The end of every line drawn: without WSYNC the cycles past the line end carry over.
inline void EndDrawnLine() {
    if (Machine.WsyncHalt)
        EndHaltedLine();
    else
        Machine.CyclesInLine -= CyclesPerLine;
}

RunStatus RunLines(uint8_t* as, uint8_t* const* rowTable) {
    ++Machine.FrameCounter;
    Machine.LineCounter = FrameLines;
    as[SWCHA] = Machine.SwchaInput;
    as[INPT4] = Machine.Inpt4Input;
    as[SWCHB] = Machine.SwchbInput;
    as[INPT5] = Machine.Inpt5Input;
    if (Machine.FrameCounter % 4 == 0) SteerPaddle();
    std::fill(std::begin(ChangedRows), std::end(ChangedRows), uint8_t{0});
    DecodePlayfield(); // whatever set TiaState since the last frame (a state, a snapshot, a test)

    do {
        const RunStatus status = RenderLine();
        if (status & 0x07) return status;
        CopyLine(rowTable[Machine.LineCounter]);
        EndDrawnLine();
        if (Machine.Paddle0Position == Machine.LineCounter) {
            as[INPT0] |= 0x80;
            as[INPT1] |= 0x80;
        }
    } while (--Machine.LineCounter > 0);
    return StatusGoOn;
}

} // namespace

// The timer is brought up to date at the frame's end: between frames the machine is exactly as
// an instruction-by-instruction count leaves it, for a state, a snapshot or a test.
RunStatus RunFrame(uint8_t* as, uint8_t* const* rowTable) {
    const RunStatus status = RunLines(as, rowTable);
    SyncTimer();
    return status;
}

std::span<const uint8_t> RowsChangedByLastFrame() { return ChangedRows; }

void EndLine() { EndDrawnLine(); }

void UseLineRendererForTesting(LineRenderer renderLine) { RenderLine = renderLine ? renderLine : RenderScanline; }

void StartEmulationRun() {
    ResetMachine(AddressSpace);
    InitAudio(AudioClockHz, OutputSampleRate);
    std::fill(std::begin(Machine.TraceBytes), std::end(Machine.TraceBytes), 0u);
    Machine.TraceIndex = 0;
}
