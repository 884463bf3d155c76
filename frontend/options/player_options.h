// The player's command line: tenbrook [OPTIONS] [CARTRIDGE]. Toolkit-free, parsed before the
// windowing toolkit starts, so --help and --version work without a display.
#pragma once

#include <string>

#include "frontend/session/frame_pacing.h"
#include "tenbrook_version.h" // generated: TenbrookVersion

// How the sound reaches the card.
enum class SoundMode {
    Stream, // one stream at the console's pace, queued and rate-controlled (the default)
    Loop,   // the original looping buffer, overwritten from its play position every frame
};

struct PlayerOptions {
    PacingMode Pace = PacingMode::Console;
    SoundMode Sound = SoundMode::Stream;
    bool Stereo = false; // --stereo: the stream keeps channel 0 left and channel 1 right
    bool ReportFps = false;
    std::string Cartridge; // empty: just the main window
    std::string GamesDirectory; // empty: the catalogue's files are read from the working directory
    std::string RecordFile; // --record: the cartridge's run records its inputs here
    std::string ReplayFile; // --replay: the cartridge's run plays this recording
};

enum class PlayerCommand { Run, Help, Version, Usage };

// Usage: the arguments are wrong, error says why.
PlayerCommand ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error);

// --help's text; its lines on the player's own keys come from their table.
extern const char* const PlayerUsage;
