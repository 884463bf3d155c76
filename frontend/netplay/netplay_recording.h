// A netplay game recorded: both players' confirmed inputs, frame by frame, in the format of a
// local recording, and for a game that began from a game under way its start as a state file,
// which goes beside the recording for a replay to load first. The runner and the player share it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frontend/files/recording.h"
#include "frontend/netplay/netplay_session.h"

// Records the confirmed frames into a recording.
class RecordingSink final : public ConfirmedFrameSink {
public:
    explicit RecordingSink(Recording& recording) : Made(recording) {}
    void Confirmed(uint32_t, const ConsoleInputs& inputs, std::span<const uint8_t>) override { Made.Add(inputs); }

private:
    Recording& Made;
};

// The state file of the game's start when it began from a game under way (once Running), for
// the file beside the recording; empty for a game that began from the reset console.
std::vector<uint8_t> NetplayRecordingStart(const NetplaySession& session);
