// One frame of a run going forwards, the same in the player's session and the headless runner:
// the frame's inputs taken from its source, kept with the machine before the frame in the
// rewind ring and added to the recording being made (each when given), the picture drawn into
// the surface, then the frame's samples made: the looping buffer's 270, or for a stream those of
// the frame's own duration, the fraction carried to the next frame.
#pragma once

#include <cstdint>

#include "tenbrook/console.h"
#include "frontend/files/recording.h"
#include "frontend/input/input_source.h"
#include "frontend/session/rewind_ring.h"
#include "frontend/sound/sound_stream.h"

enum class FrameSamples : uint8_t { LoopingBuffer, Stream };

class FrameStep {
public:
    // A run's start: the next frame is frame 1, no fraction of a sample carried.
    void Start(FrameSamples samples);
    // Runs the next frame. The returned frame's samples and row flags last until the next frame.
    ConsoleFrame Run(InputSource& source, uint8_t* const* rowTable, RewindRing* ring = nullptr,
                     Recording* recording = nullptr);
    // Frames run since the start; the number of the frame run last.
    uint32_t Frames() const { return Count; }
    // The inputs the frame run last was given.
    const ConsoleInputs& LastInputs() const { return Last; }

    // Where the run is between two frames: the frame count, the stream's carried fraction and
    // the last inputs. A netplay rollback puts back the position kept before a frame together
    // with the machine, so the frames run again count and sound as they did the first time.
    struct Position {
        uint32_t Count = 0;
        StreamSampleClock StreamClock;
        ConsoleInputs Last;
    };
    Position Mark() const { return {Count, StreamClock, Last}; }
    void Resume(const Position& position) {
        Count = position.Count;
        StreamClock = position.StreamClock;
        Last = position.Last;
    }

private:
    FrameSamples Samples = FrameSamples::LoopingBuffer;
    StreamSampleClock StreamClock;
    uint32_t Count = 0;
    ConsoleInputs Last;
};
