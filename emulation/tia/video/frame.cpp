#include "tia/video/frame.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "bus/register_addresses.h"
#include "bus/riot.h"
#include "tia/audio/samples.h"
#include "tia/video/beam.h"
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

// The line goes into its row (visual row FrameLines - LineCounter) only where it differs from
// what the row holds, and the row is marked changed then: a front end converts only those rows.
void CopyLine(uint8_t* row) {
    uint8_t line[2 * VisiblePixels];
    if (Machine.Tia.VblankOn)
        std::fill(std::begin(line), std::end(line), uint8_t{0});
    else
        for (int32_t x = 0; x < VisiblePixels; ++x) line[2 * x] = line[2 * x + 1] = LineBuffer[x];
    const bool changed = std::memcmp(row, line, sizeof line) != 0;
    if (changed) std::memcpy(row, line, sizeof line);
    ChangedRows[FrameLines - Machine.LineCounter] = changed ? 1 : 0;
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
