// speexdsp's resampler from the console's 11,025 Hz to the card's rate, measured beside the
// stream's own converter (linear_converter.h) and libsamplerate's by the benchmark only: the
// player does not link it. Its ratio is a fraction of whole rates, so the path's nudged ratio is
// held to the nearest hertz of output, and the filter is rebuilt only when that hertz changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class SpeexConverter {
public:
    // quality: speexdsp's 0 (fastest) to 10.
    SpeexConverter(int channels, int quality);
    ~SpeexConverter();
    SpeexConverter(const SpeexConverter&) = delete;
    SpeexConverter& operator=(const SpeexConverter&) = delete;

    bool Ready() const { return State_ != nullptr; }
    // Forgets the samples of the last call: a new start.
    void Reset();
    // Converts all of `in` (interleaved frames) at `ratio` output frames per input frame into out;
    // returns the frames written (0 on a failure: the frame is not heard).
    std::size_t Convert(std::span<const float> in, std::span<float> out, double ratio);

private:
    int Channels_;
    uint32_t OutRate_ = 0; // the output rate the filter was built for, in hertz
    void* State_ = nullptr; // speexdsp's SpeexResamplerState
};
