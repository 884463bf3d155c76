// Recordings: the console inputs of every frame of a run, as text.
//
//   tenbrook-recording 1
//   sha256 <the cartridge's SHA-256, 64 lower-case hex digits>
//   <frame> <SWCHA> <SWCHB> <INPT4> <INPT5>     one line per frame whose inputs change
//   ...
//   end <frames>
//
// Frames count from 1, the first of the run; the input bytes are two hex digits each. The first
// frame always has its line; a frame without a line has the inputs of the line before it. The
// last line gives the number of frames recorded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tenbrook/console.h"
#include "frontend/files/sha256.h"

inline constexpr std::string_view RecordingFirstLine = "tenbrook-recording 1";

struct InputChange {
    uint32_t Frame = 0; // from this frame on, 1-based
    ConsoleInputs Inputs;
    friend bool operator==(const InputChange&, const InputChange&) = default;
};

struct Recording {
    Sha256Digest Cartridge{};
    std::vector<InputChange> Changes; // in frame order, the first at frame 1
    uint32_t Frames = 0;

    // Appends the next frame's inputs (frame Frames + 1).
    void Add(const ConsoleInputs& inputs);
    // The inputs of a frame; those of the last change for a frame past the end.
    ConsoleInputs InputsOf(uint32_t frame) const;
};

std::string RecordingText(const Recording& recording);
// False with the reason in error for text that is not a recording of this format: among others
// a frame number that does not increase from one line to the next.
bool ParseRecording(std::string_view text, Recording& recording, std::string& error);
// Reads the file (a regular one, of at most RecordingFileLimit) and parses it; false with the
// reason in error ("cannot read PATH: ..." or "recording 'PATH' refused: ..."). The cartridge is
// not checked here.
bool LoadRecordingFile(const std::filesystem::path& path, Recording& recording, std::string& error);

// A recording of a netplay game that began from a game under way has that game's state file
// beside it, named as the recording with this added; a replay loads it first.
inline constexpr char RecordingStartSuffix[] = ".state";
// A recording that begins on the reset console has no state beside it: one an earlier recording
// of the same name left there would be loaded before the replay, so it is removed (a file or a
// link; anything else is left, and a replay refuses it). False with the reason when it stays.
bool RemoveRecordingStart(const std::string& recordingFile, std::string& error);

// The message for a recording made with another cartridge.
inline constexpr char OtherCartridgeRecording[] = "The recording was made with another cartridge.";

// Replays a recording frame by frame without searching it.
class RecordingPlayer {
public:
    explicit RecordingPlayer(const Recording& recording) : Played(recording) {}
    // The inputs of frame, for frames asked in increasing order.
    ConsoleInputs Next(uint32_t frame);

private:
    const Recording& Played;
    std::size_t Change = 0;
};
