// The player's command line: tenbrook [OPTIONS] [CARTRIDGE]. Toolkit-free, parsed before the
// windowing toolkit starts, so --help and --version work without a display.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/netplay/udp_transport.h" // DefaultNetplayPort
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
    // --host [PORT] / --join HOST[:PORT]: the cartridge is played over the network.
    enum class Netplay : uint8_t { None, Host, Join } Net = Netplay::None;
    std::string NetHost;     // the joiner's host: a name, an IPv4 or an IPv6 address
    uint16_t NetPort = 0;    // 0: the one kept in the settings (the host's) or 23600 (the joiner's)
    int InputDelay = -1;     // --input-delay N, 0 to 4; -1: the one kept in the settings
};

enum class PlayerCommand { Run, Help, Version, Usage };

// Usage: the arguments are wrong, error says why.
PlayerCommand ParsePlayerOptions(int argc, const char* const* argv, PlayerOptions& options, std::string& error);

// --help's text; its lines on the player's own keys come from their table.
extern const char* const PlayerUsage;
