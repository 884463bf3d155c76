// Command line of tenbrook-headless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/netplay/fault_schedule.h"

// The most frames (and the last frame a key can name): any count the run's counter holds.
inline constexpr uint32_t MaxFrames = UINT32_MAX;

struct KeyEvent {
    uint32_t Frame;  // applied before this frame, 1-based
    bool Down;
    int VirtualKey;
};

struct HeadlessOptions {
    std::string Cartridge;
    uint32_t Frames = 60;
    std::string PngFile; // empty: no picture
    std::string WavFile; // empty: no sound file
    bool SoundStream = false; // --sound stream: the WAV holds the stream, not the frames' buffers
    bool SoundGiven = false;  // --sound was given (a netplay game takes only the stream)
    bool Stereo = false;      // --stereo: the stream keeps channel 0 left and channel 1 right
    bool PrintRam = false;
    std::vector<KeyEvent> Keys; // in command-line order
    std::string SaveStateFile;  // empty: no state written after the last frame
    std::string LoadStateFile;  // empty: the run starts from the reset machine
    std::string RecordFile;     // empty: the run's inputs are not written
    std::string ReplayFile;     // empty: the inputs come from the --key script
    bool Help = false;          // --help: print the usage, run nothing

    // Netplay: one side of a two-player game over the network.
    bool NetHost = false;       // --host [ADDRESS:]PORT
    std::string NetBind;        // the host's address to listen on (empty: every address)
    std::string NetJoin;        // --join HOST[:PORT]: the host's name or address
    uint16_t NetPort = 23600;
    uint8_t InputDelay = 1;     // --input-delay N, 0-4 (the host's is the game's)
    bool PaceConsole = false;   // --pace console: frames at the console's rate, else as fast as the peer allows
    LinkFaults NetFaults;       // --net-faults: on the packets this side sends
    bool Netplay() const { return NetHost || !NetJoin.empty(); }
};

// Returns false and fills error when the arguments are not usable. Stops at --help, with Help set
// and the arguments after it unread.
bool ParseHeadlessOptions(int argc, char** argv, HeadlessOptions& options, std::string& error);

// --help's text; the --key names come from the console inputs' table.
extern const char* const HeadlessUsage;
