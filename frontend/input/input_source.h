// Where a run's inputs come from, frame by frame: the player's live keys and pads, a recording
// being replayed, or a network peer. A source gives each frame's ConsoleInputs in the order the
// frames run; one that has no more frames of its own says so, and the run then decides.
#pragma once

#include <cstdint>

#include "tenbrook/console.h"
#include "frontend/files/recording.h"
#include "frontend/input/input_combiner.h"

class InputSource {
public:
    virtual ~InputSource() = default;
    // The inputs of the run's frame `frame` (1 for its first), asked for in increasing order.
    virtual ConsoleInputs InputsFor(uint32_t frame) = 0;
    // True once the source has given its last frame of its own (a replay past the recording's
    // end); it still answers InputsFor.
    virtual bool Ended(uint32_t /*frame*/) const { return false; }
    // A run starts on a console just reset.
    virtual void StartRun() {}
};

// The keys, mouse zones and pads as they are combined at the frame's start. A run's start puts
// the keyboard's bytes back to the reset console's; the pads keep what they hold.
class LiveInput final : public InputSource {
public:
    explicit LiveInput(InputCombiner& combined) : Combined(combined) {}
    ConsoleInputs InputsFor(uint32_t) override { return Combined.Current(); }
    void StartRun() override { Combined.Reset(); }

private:
    InputCombiner& Combined;
};

// A recording's frames; past its end, the inputs of its last change.
class ReplayInput final : public InputSource {
public:
    explicit ReplayInput(const Recording& recording) : Played(recording), Player(recording) {}
    ConsoleInputs InputsFor(uint32_t frame) override { return Player.Next(frame); }
    bool Ended(uint32_t frame) const override { return frame > Played.Frames; }

private:
    const Recording& Played;
    RecordingPlayer Player;
};
