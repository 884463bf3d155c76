// The stream's rate conversion from the console's 11,025 Hz to the card's rate, whose ratio may
// change from call to call (the queue's rate control nudges it): libsamplerate's linear
// converter. The signal is a few levels held for whole samples, already filtered; interpolating
// it needs no long filter, and a straight line between samples never overshoots them.
#pragma once

#include <cstddef>
#include <span>

class StreamConverter {
public:
    // The converters the stream can use, cheapest first (the benchmark compares them).
    enum class Kind { ZeroOrderHold, Linear, SincFastest };
    static constexpr Kind Chosen = Kind::Linear;

    explicit StreamConverter(int channels, Kind kind = Chosen);
    ~StreamConverter();
    StreamConverter(const StreamConverter&) = delete;
    StreamConverter& operator=(const StreamConverter&) = delete;

    bool Ready() const { return State_ != nullptr; }
    // Forgets the samples of the last call: a new start.
    void Reset();
    // Converts all of `in` (interleaved frames) at `ratio` output frames per input frame into out;
    // returns the frames written (0 on a failure: the frame is not heard).
    std::size_t Convert(std::span<const float> in, std::span<float> out, double ratio);

private:
    int Channels_;
    void* State_ = nullptr; // libsamplerate's SRC_STATE
};
