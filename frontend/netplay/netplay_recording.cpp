/*
 * Packs the session's start state as a state file for the loaded cartridge; the size check also
 * guards the fixed-size span built from it.
 */
#include "frontend/netplay/netplay_recording.h"

#include "frontend/files/state_file.h"

std::vector<uint8_t> NetplayRecordingStart(const NetplaySession& session) {
    const std::vector<uint8_t>& start = session.StartState();
    if (!session.FromRunningGame() || start.size() != StateFormat::Size) return {};
    return MakeStateFileOf(std::span<const uint8_t, StateFormat::Size>(start.data(), StateFormat::Size),
                           LoadedCartridge());
}
