// libsamplerate's converters from the console's 11,025 Hz to the card's rate, whose ratio may
// change from call to call: measured beside the stream's own (linear_converter.h) by the
// benchmark, and usable by the stream path instead of it.
#pragma once

#include <cstddef>
#include <span>

class StreamConverter {
public:
    enum class Kind { ZeroOrderHold, Linear, SincFastest };

    StreamConverter(int channels, Kind kind);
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
