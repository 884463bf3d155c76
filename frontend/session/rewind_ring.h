// The player's rewind: the machine before each of the last frames, with what that frame was
// given (its inputs and its count of sound samples, which steps the sound generators), in a ring
// allocated once. Going back a frame restores the machine before the frame shown last but
// one; running that frame again with its inputs shows its picture and leaves the machine after it.
#pragma once

#include <cstddef>
#include <vector>

#include "tenbrook/console.h"
#include "tenbrook/console_state.h"

struct RewindFrame {
    ConsoleInputs Inputs;
    int Samples = Console::SamplesPerFrame;
};

class RewindRing {
public:
    // 60 seconds of the console's frames.
    static constexpr std::size_t DefaultFrames = 3600;

    explicit RewindRing(std::size_t frames = DefaultFrames);

    void Clear() { Count = 0; }
    std::size_t Size() const { return Count; }
    std::size_t Capacity() const { return Entries.size(); }
    std::size_t MemoryBytes() const { return Entries.size() * sizeof(Entry); }

    // Before a frame: keeps the machine as it is now with what the frame gets; the oldest entry
    // goes when the ring is full.
    void Push(const RewindFrame& frame);
    // The count of samples the newest entry's frame took, known once the frame has run.
    void SetNewestSamples(int samples) {
        if (Count > 0) Entries[Newest].Frame.Samples = samples;
    }
    // Drops the newest entry (the frame shown last) and restores the machine before the frame
    // shown before it, whose inputs and samples come back in frame; the caller runs that frame.
    // False, with nothing changed, when there is no frame before.
    bool StepBack(RewindFrame& frame);

private:
    struct Entry {
        ConsoleSnapshot Snapshot;
        RewindFrame Frame;
    };
    std::vector<Entry> Entries;
    std::size_t Newest = 0; // index of the newest entry when Count > 0
    std::size_t Count = 0;
};
