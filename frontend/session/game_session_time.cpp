// The session's save states, rewind, fast-forward and recordings.
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/session/game_session.h"
#include "frontend/input/input_combiner.h"
#include "frontend/files/state_folder.h"

namespace {

std::span<const uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Numbered(const char* before, int slot, const char* after = "") {
    return before + std::to_string(slot) + after;
}

} // namespace

// The run's start: the rewind ring empty, a recording or a replay begun for the run that the
// command line asked it for.
void GameSession::StartTimeControls() {
    FinishRecording(); // a game taking over ends the recording of the one before
    Cartridge = LoadedCartridge();
    RunFrames = 0;
    ShownLines = 0;
    RewindHeld = FastForwardHeld = false;
    if (!Ring || Ring->Capacity() != RewindFrames) Ring = std::make_unique<RewindRing>(RewindFrames);
    Ring->Clear();
    Replayer.reset();
    if (!RecordFile.empty()) {
        Recorder.emplace();
        Recorder->Cartridge = Cartridge.Hash;
        RecorderFile = std::exchange(RecordFile, {});
    }
    if (!ReplayFile.empty()) {
        const std::string path = std::exchange(ReplayFile, {});
        std::vector<uint8_t> bytes;
        std::string error;
        if (!ReadFileWhole(path, bytes, error) ||
            !ParseRecording({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, Replayed, error)) {
            ShowMessage(("The recording cannot be played: " + error + ".").c_str());
        } else if (Replayed.Cartridge != Cartridge.Hash) {
            ShowMessage(OtherCartridgeRecording);
        } else {
            Replayer = std::make_unique<RecordingPlayer>(Replayed);
        }
    }
}

void GameSession::FinishRecording() {
    if (!Recorder) return;
    const std::string text = RecordingText(*Recorder);
    Recorder.reset();
    std::string error;
    if (!WriteFileWhole(RecorderFile, BytesOf(text), error))
        ShowMessage(("The recording was not saved: " + error + ".").c_str());
}

// One frame of the game going forwards: its inputs from the keys and pads, or from the recording
// played; kept in the rewind ring and the recording made.
ConsoleFrame GameSession::RunGivenFrame() {
    ++RunFrames;
    RewindFrame given;
    given.Inputs = Replayer ? Replayer->Next(RunFrames) : CurrentInputs();
    Ring->Push(given);
    if (Recorder) Recorder->Add(given.Inputs);
    ConsoleFrame frame = Console::RunFramePicture(given.Inputs, Ports.Windows.RowTable());
    // A stream takes the samples of the frame's own duration, known once its lines are.
    const int samples = Ports.Sound.Streams() ? StreamClock.SamplesFor(frame.Lines) : Console::SamplesPerFrame;
    Ring->SetNewestSamples(samples);
    frame.Samples = Console::MakeFrameSamples(samples);
    ShownLines = frame.Lines;
    return frame;
}

// The frame before the one shown, run again from the ring; at the ring's oldest frame the
// picture holds still.
ConsoleFrame GameSession::RewindOneFrame() {
    RewindFrame given;
    if (!Ring->StepBack(given)) {
        ConsoleFrame still; // no samples, no row changed
        still.Status = StatusFrameEnd;
        still.Lines = ShownLines;
        return still;
    }
    const ConsoleFrame frame = Console::RunFrame(given.Inputs, Ports.Windows.RowTable(), given.Samples);
    ShownLines = frame.Lines;
    return frame;
}

std::filesystem::path GameSession::SlotPath(int slot) const {
    const std::filesystem::path home =
        DataFolder.empty() ? DataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")) : DataFolder;
    return SlotFile(StateFolder(home, CartridgeFileName, Cartridge.Hash), slot);
}

void GameSession::Note(const std::string& text, bool lasting) { Ports.Windows.ShowNote(text, lasting); }

bool GameSession::RefusedWhileRecordingOrReplaying(const char* what) {
    if (!Recorder && !Replayer) return false;
    Note(std::string("No ") + what + (Recorder ? " while recording" : " while replaying"));
    return true;
}

void GameSession::SaveStateSlot() {
    if (ActiveRuns == 0) return;
    std::string error;
    if (WriteFileWhole(SlotPath(CurrentSlot), MakeStateFile(Cartridge), error)) {
        Note(Numbered("State ", CurrentSlot, " saved"));
        return;
    }
    StopSound(); // not the last frame's sound while the message is read
    ShowMessage(("State " + std::to_string(CurrentSlot) + " was not saved: " + error + ".").c_str());
    ResumeInterruptedRun();
}

void GameSession::LoadStateSlot() {
    if (ActiveRuns == 0 || RefusedWhileRecordingOrReplaying("state load")) return;
    const std::filesystem::path path = SlotPath(CurrentSlot);
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) {
        Note(Numbered("No state in slot ", CurrentSlot));
        return;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    StateRefusal refusal = StateRefusal::None;
    if (ReadFileWhole(path, bytes, error)) {
        refusal = RestoreStateFile(bytes, Cartridge);
        if (refusal == StateRefusal::None) {
            Note(Numbered("State ", CurrentSlot, " loaded"));
            return;
        }
        error = StateRefusalMessage(refusal);
    }
    StopSound();
    ShowMessage(("State " + std::to_string(CurrentSlot) + " was not loaded. " + error).c_str());
    ResumeInterruptedRun();
}

void GameSession::NextSlot() {
    if (ActiveRuns == 0) return;
    CurrentSlot = CurrentSlot % StateSlotCount + 1;
    Note(Numbered("Slot ", CurrentSlot));
}

void GameSession::PreviousSlot() {
    if (ActiveRuns == 0) return;
    CurrentSlot = (CurrentSlot + StateSlotCount - 2) % StateSlotCount + 1;
    Note(Numbered("Slot ", CurrentSlot));
}

void GameSession::HoldRewind(bool held) {
    if (held == RewindHeld || ActiveRuns == 0) return;
    if (held && RefusedWhileRecordingOrReplaying("rewind")) return;
    RewindHeld = held;
    if (held)
        Ports.Sound.Stop();
    else
        PlayIfAudible();
}

void GameSession::HoldFastForward(bool held) {
    if (held == FastForwardHeld || ActiveRuns == 0) return;
    FastForwardHeld = held;
    // Each batch of frames kept to one frame of the console's time line, so the line is where it
    // would be and the console's pace goes on from it without a burst.
    if (held)
        Ports.Sound.Stop();
    else
        PlayIfAudible();
}
