/*
 * Runs a game forwards frame by frame, numbering each one and passing its inputs to the machine
 * and any keepers.
 */
#include "frontend/session/frame_step.h"

void FrameStep::Start(FrameSamples samples) {
    Samples = samples;
    StreamClock.Reset();
    Count = 0;
    Last = {};
}

ConsoleFrame FrameStep::Run(InputSource& source, uint8_t* const* rowTable, RewindRing* ring, Recording* recording) {
    ++Count;
    Last = source.InputsFor(Count);
    // Pushed before the frame runs, because the push snapshots the machine as it stands.
    if (ring) ring->Push({Last});
    if (recording) recording->Add(Last);
    ConsoleFrame frame = Console::RunFramePicture(Last, rowTable);
    // A stream's count is known once the frame's lines are.
    const int samples = Samples == FrameSamples::Stream ? StreamClock.SamplesFor(frame.Lines) : Console::SamplesPerFrame;
    // The entry pushed above gets its sample count only now.
    if (ring) ring->SetNewestSamples(samples);
    frame.Samples = Console::MakeFrameSamples(samples);
    return frame;
}
