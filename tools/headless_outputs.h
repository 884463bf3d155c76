// The headless runner's output files: the last picture (--png), the sound of every frame (--wav),
// the state after the last frame (--save-state) and the run's inputs (--record). Every file is
// opened before the first frame, so that a path that cannot be written fails at once, and is
// written under a temporary name beside it, renamed at the end: a failed run leaves no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frontend/display/surface.h"
#include "frontend/files/recording.h"
#include "frontend/files/safe_file.h"
#include "frontend/sound/stream_levels.h"
#include "tools/headless_options.h"

class HeadlessOutputs {
public:
    explicit HeadlessOutputs(const HeadlessOptions& options) : Options(options), Levels(options.Stereo) {}

    // Opens every file asked for and starts the WAV file; false after the message.
    bool Open();
    // The frame's samples as --sound says; false after the message when the WAV file fails.
    bool AddSound(std::span<const uint8_t> samples, uint32_t frame);
    // The recording the frames' inputs go into for --record; none without it.
    Recording* RecordingToMake() { return Options.RecordFile.empty() ? nullptr : &Recorded; }
    // A netplay game that began from a game under way: its start, as a state file, goes beside
    // the recording (the recording's name with ".state" added), for a replay to load first.
    void SetRecordingStart(std::vector<uint8_t> stateFile) { RecordingStart = std::move(stateFile); }
    // Writes the picture, completes the sound, the state and the recording, and gives every file
    // its name; false after the message.
    bool Finish(const HeadlessSurface& surface);

private:
    bool Fail(const FileWriter& file, const std::string& reason) const;

    const HeadlessOptions& Options;
    FileWriter Png{"PNG file"}, Wav{"WAV file"}, State{"state file"}, Record{"recording file"};
    Recording Recorded;
    std::vector<uint8_t> RecordingStart;
    std::size_t SoundBytes = 0;
    StreamLevels Levels; // --sound stream: the player's level path
    int16_t StreamPcm[2 * Console::SamplesPerFrame] = {};
    uint8_t StreamBytes[2 * 2 * Console::SamplesPerFrame] = {}; // a frame's stream samples, 16-bit
};
