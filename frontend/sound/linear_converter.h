// The stream's own rate converter: straight lines between the console's samples, in integers.
// The signal is a few levels held for whole samples, already filtered; interpolating it needs no
// long filter, and a line between two samples never overshoots them, so the level path's headroom
// holds after it. The ratio may change from call to call (the rate control nudges it); the
// position carries across calls in 32.32 fixed point, so a frame's boundary neither loses nor
// repeats a sample. A tenth of libsamplerate's linear converter's instructions a sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class LinearConverter {
public:
    // channels: 1 (the mix, written to both speakers) or 2; mostIn: the most input frames a call.
    LinearConverter(int channels, std::size_t mostIn);
    // A new start: the next call begins at its first sample.
    void Reset() { Seeded_ = false; }
    // Converts all of `in` (interleaved frames) at `ratio` output frames per input frame into
    // stereo frames at out, at most mostOut; returns the frames written.
    std::size_t Convert(std::span<const int16_t> in, double ratio, int16_t* out, std::size_t mostOut);

private:
    int Channels_;
    bool Seeded_ = false;
    uint64_t Position_ = 0; // in input frames from the last frame of the previous call, 32.32
    std::vector<int16_t> Frames_; // that last frame, then the call's
};
