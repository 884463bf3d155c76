#include "frontend/session/time_controls.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "frontend/files/safe_file.h"
#include "frontend/files/state_file.h"
#include "frontend/files/state_folder.h"

namespace {

std::span<const uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Numbered(const char* before, int slot, const char* after = "") {
    return before + std::to_string(slot) + after;
}

} // namespace

void TimeControls::StartRun(const std::string& cartridgeFileName, std::size_t rewindFrames, std::string recordFile,
                            std::string replayFile) {
    EndRun(); // a game taking over ends the recording of the one before
    CartridgeFileName = cartridgeFileName;
    Cartridge = LoadedCartridge();
    ShownLines = 0;
    ReleaseHolds();
    if (!Ring || Ring->Capacity() != rewindFrames) Ring = std::make_unique<RewindRing>(rewindFrames);
    Ring->Clear();
    Replayer.reset();
    if (!recordFile.empty()) {
        Recorder.emplace();
        Recorder->Cartridge = Cartridge.Hash;
        RecorderFile = std::move(recordFile);
    }
    if (replayFile.empty()) return;
    std::string error;
    if (!LoadRecordingFile(replayFile, Replayed, error)) {
        Windows.ShowMessage(("The recording cannot be played: " + error + ".").c_str());
    } else if (Replayed.Cartridge != Cartridge.Hash) {
        Windows.ShowMessage(OtherCartridgeRecording);
    } else if (LoadReplayStart(replayFile + RecordingStartSuffix)) {
        Replayer.emplace(Replayed);
    }
}

// A recording of a netplay game that began from a game under way has that game's state beside
// it: the replay starts there. False after the message when it is there and refused.
bool TimeControls::LoadReplayStart(const std::string& path) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return true;
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadStateFile(path, file, error)) {
        Windows.ShowMessage(("The recording cannot be played: " + error + ".").c_str());
        return false;
    }
    if (const StateRefusal refusal = RestoreStateFile(file, Cartridge); refusal != StateRefusal::None) {
        Windows.ShowMessage((std::string("The recording cannot be played: its state: ") + StateRefusalMessage(refusal)).c_str());
        return false;
    }
    return true;
}

void TimeControls::EndRun() {
    if (!Recorder) return;
    const std::string text = RecordingText(*Recorder);
    Recorder.reset();
    const std::vector<uint8_t> start = std::exchange(RecordingStart, {});
    std::string error;
    // The start first: a recording written without the state it needs would replay another game.
    if (start.empty() ? !RemoveRecordingStart(RecorderFile, error)
                      : !WriteRegularFile(RecorderFile + RecordingStartSuffix, start, error)) {
        Windows.ShowMessage(("The recording was not saved: " + error + ".").c_str());
        return;
    }
    if (!WriteRegularFile(RecorderFile, BytesOf(text), error))
        Windows.ShowMessage(("The recording was not saved: " + error + ".").c_str());
}

Recording* TimeControls::StartNetplayRecording() {
    if (!Recorder) return nullptr;
    Recorder->Changes.clear();
    Recorder->Frames = 0;
    RecordingStart.clear();
    return &*Recorder;
}

// Going forwards the inputs come from the keys and pads, or from the recording played; the frame
// is kept in the rewind ring and in the recording made.
ConsoleFrame TimeControls::NextFrame(FrameStep& step, InputSource& live, uint8_t* const* rowTable) {
    if (RewindHeld) return RewindOneFrame(rowTable);
    InputSource& source = Replayer ? static_cast<InputSource&>(*Replayer) : live;
    const ConsoleFrame frame = step.Run(source, rowTable, Ring.get(), Recorder ? &*Recorder : nullptr);
    ShownLines = frame.Lines;
    return frame;
}

// The frame before the one shown, run again from the ring.
ConsoleFrame TimeControls::RewindOneFrame(uint8_t* const* rowTable) {
    RewindFrame given;
    if (!Ring->StepBack(given)) {
        ConsoleFrame still;
        still.Status = StatusFrameEnd;
        still.Lines = ShownLines;
        return still;
    }
    const ConsoleFrame frame = Console::RunFrame(given.Inputs, rowTable, given.Samples);
    ShownLines = frame.Lines;
    return frame;
}

std::filesystem::path TimeControls::SlotPath(int slot) const {
    const std::filesystem::path home =
        DataFolder.empty() ? DataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")) : DataFolder;
    return SlotFile(StateFolder(home, CartridgeFileName, Cartridge.Hash), slot);
}

bool TimeControls::RefusedWhileRecordingOrReplaying(const char* what) {
    if (!Recorder && !Replayer) return false;
    Display.Note(std::string("No ") + what + (Recorder ? " while recording" : " while replaying"));
    return true;
}

std::string TimeControls::SaveStateSlot() {
    std::string error;
    if (WriteFileWhole(SlotPath(CurrentSlot), MakeStateFile(Cartridge), error)) {
        Display.Note(Numbered("State ", CurrentSlot, " saved"));
        return {};
    }
    return "State " + std::to_string(CurrentSlot) + " was not saved: " + error + ".";
}

std::string TimeControls::LoadStateSlot(bool& restored) {
    restored = false;
    if (RefusedWhileRecordingOrReplaying("state load")) return {};
    const std::filesystem::path path = SlotPath(CurrentSlot);
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        Display.Note(Numbered("No state in slot ", CurrentSlot));
        return {};
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (ReadStateFile(path, bytes, error)) {
        const StateRefusal refusal = RestoreStateFile(bytes, Cartridge);
        if (refusal == StateRefusal::None) {
            restored = true;
            Display.Note(Numbered("State ", CurrentSlot, " loaded"));
            return {};
        }
        error = StateRefusalMessage(refusal);
    }
    return "State " + std::to_string(CurrentSlot) + " was not loaded. " + error;
}

ConsoleFrame TimeControls::PreviewNextFrame(const ConsoleInputs& inputs, uint8_t* const* rowTable) {
    const std::vector<uint8_t> before = Console::SaveState();
    const ConsoleFrame frame = Console::RunFrame(inputs, rowTable, 0);
    Console::RestoreState(before); // the state the same machine saved a moment ago
    return frame;
}

void TimeControls::NextSlot() {
    CurrentSlot = CurrentSlot % StateSlotCount + 1;
    Display.Note(Numbered("Slot ", CurrentSlot));
}

void TimeControls::PreviousSlot() {
    CurrentSlot = (CurrentSlot + StateSlotCount - 2) % StateSlotCount + 1;
    Display.Note(Numbered("Slot ", CurrentSlot));
}

bool TimeControls::HoldRewind(bool held) {
    if (held == RewindHeld) return false;
    if (held && RefusedWhileRecordingOrReplaying("rewind")) return false;
    RewindHeld = held;
    return true;
}

// Each batch of fast-forwarded frames is kept to one frame of the console's time line, so the
// line is where it would be and the console's pace goes on from it without a burst.
bool TimeControls::HoldFastForward(bool held) {
    if (held == FastForwardHeld) return false;
    FastForwardHeld = held;
    return true;
}
