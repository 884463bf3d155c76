// A run's time controls: the state slots (save, load, choose), the rewind and fast-forward held
// on their keys, and the recording made or replayed. The run asks them for each frame; they
// tell it when the sound must stop or may play again and which messages to show.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tenbrook/console.h"
#include "frontend/files/recording.h"
#include "frontend/files/state_file.h"
#include "frontend/input/input_source.h"
#include "frontend/session/frame_step.h"
#include "frontend/session/ports.h"
#include "frontend/session/rewind_ring.h"
#include "frontend/session/run_display.h"

class TimeControls {
public:
    // Frames run per frame of the console's time while fast-forwarding.
    static constexpr int FastForwardFactor = 8;

    // dataFolder: where the state folders are; empty: $XDG_DATA_HOME or ~/.local/share.
    TimeControls(SessionWindows& windows, RunDisplay& display, const std::filesystem::path& dataFolder)
        : Windows(windows), Display(display), DataFolder(dataFolder) {}

    // A run's start with the cartridge just loaded: the rewind ring (of rewindFrames) empty, a
    // recording begun into recordFile or the recording in replayFile played (either empty for
    // neither; a replay that cannot be played shows its message and the keys play).
    void StartRun(const std::string& cartridgeFileName, std::size_t rewindFrames, std::string recordFile,
                  std::string replayFile);
    // The recording made is written, with its start's state file beside it when it has one (a
    // failure shows its message).
    void EndRun();
    // A netplay game that this run records: the recording starts again at the game's start (the
    // frames played alone before it are left out, the start's state stands for them), and its
    // confirmed frames go into the recording returned; null when the run records nothing.
    Recording* StartNetplayRecording();
    // The state file of the recorded netplay game's start, written beside the recording at the
    // run's end; empty for a game that began from the reset console.
    void SetRecordingStart(std::vector<uint8_t> stateFile) { RecordingStart = std::move(stateFile); }

    // The next frame of the game going forwards, or while rewind holds the frame before the one
    // shown (at the ring's oldest the picture holds still: no samples, no row changed).
    ConsoleFrame NextFrame(FrameStep& step, InputSource& live, uint8_t* const* rowTable);
    // Frames the next frame runs: the fast-forward's factor, else 1.
    int FramesPerStep() const { return FastForwardHeld && !RewindHeld ? FastForwardFactor : 1; }

    // Slots 1 to 9. A save or load returns the message to show when it failed (the run then
    // stops its sound for it and goes on as it was), else empty; either shows its note.
    std::string SaveStateSlot();
    // restored: whether the machine is now the slot's state.
    std::string LoadStateSlot(bool& restored);
    // The picture of the frame the machine runs next, drawn into the surface through rowTable
    // with these inputs, the machine left as it was (a load while paused shows the state loaded).
    static ConsoleFrame PreviewNextFrame(const ConsoleInputs& inputs, uint8_t* const* rowTable);
    void NextSlot();
    void PreviousSlot();
    int Slot() const { return CurrentSlot; }
    std::filesystem::path SlotPath(int slot) const;

    // True when the hold changed: the sound stops as either begins and may play as it ends.
    bool HoldRewind(bool held);
    bool HoldFastForward(bool held);
    void ReleaseHolds() { RewindHeld = FastForwardHeld = false; }
    bool Rewinding() const { return RewindHeld; }
    bool FastForwarding() const { return FastForwardHeld; }
    bool Silent() const { return RewindHeld || FastForwardHeld; }
    bool IsRecording() const { return Recorder.has_value(); }
    bool IsReplaying() const { return Replayer.has_value(); }

private:
    ConsoleFrame RewindOneFrame(uint8_t* const* rowTable);
    bool RefusedWhileRecordingOrReplaying(const char* what);
    bool LoadReplayStart(const std::string& path);

    SessionWindows& Windows;
    RunDisplay& Display;
    const std::filesystem::path& DataFolder;
    int CurrentSlot = 1;
    std::string CartridgeFileName;
    CartridgeId Cartridge;
    std::unique_ptr<RewindRing> Ring;
    bool RewindHeld = false;
    bool FastForwardHeld = false;
    int32_t ShownLines = 0; // lines of the frame shown last, for the pacing while rewind holds still
    std::optional<Recording> Recorder;
    std::string RecorderFile;
    std::vector<uint8_t> RecordingStart;
    Recording Replayed;
    std::optional<ReplayInput> Replayer;
};
