#include "frontend/sound/linear_converter.h"

#include <algorithm>
#include <cmath>

LinearConverter::LinearConverter(int channels, std::size_t mostIn)
    : Channels_(channels), Frames_(static_cast<std::size_t>(channels) * (mostIn + 1)) {}

std::size_t LinearConverter::Convert(std::span<const int16_t> in, double ratio, int16_t* out, std::size_t mostOut) {
    const auto channels = static_cast<std::size_t>(Channels_);
    const std::size_t frames = std::min(in.size() / channels, Frames_.size() / channels - 1);
    if (frames == 0 || ratio <= 0) return 0;
    if (!Seeded_) { // the start holds the first sample: no step from an earlier one
        std::copy_n(in.data(), channels, Frames_.data());
        Position_ = uint64_t{1} << 32;
        Seeded_ = true;
    }
    std::copy_n(in.data(), frames * channels, Frames_.data() + channels);
    const auto step = static_cast<uint64_t>(std::llround(4294967296.0 / ratio));
    const uint64_t end = static_cast<uint64_t>(frames) << 32; // a point needs the frame after it
    const int16_t* x = Frames_.data();
    uint64_t at = Position_;
    // The points before the end: each needs the frame after it.
    const std::size_t written = at >= end ? 0 : std::min<std::size_t>(mostOut, (end - at + step - 1) / step);
    if (channels == 1) {
        for (std::size_t k = 0; k < written; ++k, at += step) {
            const std::size_t i = at >> 32;
            const auto fraction = static_cast<int64_t>((at >> 16) & 0xFFFF);
            const int64_t a = x[i], b = x[i + 1];
            const auto y = static_cast<int16_t>(a + (((b - a) * fraction) >> 16));
            out[2 * k] = y;
            out[2 * k + 1] = y;
        }
    } else {
        for (std::size_t k = 0; k < written; ++k, at += step) {
            const std::size_t i = at >> 32;
            const auto fraction = static_cast<int64_t>((at >> 16) & 0xFFFF);
            for (std::size_t c = 0; c < 2; ++c) {
                const int64_t a = x[2 * i + c], b = x[2 * i + 2 + c];
                out[2 * k + c] = static_cast<int16_t>(a + (((b - a) * fraction) >> 16));
            }
        }
    }
    // The call's last frame is the next call's first point (what did not fit in out is dropped).
    Position_ = std::max(at, end) - end;
    std::copy_n(Frames_.data() + frames * channels, channels, Frames_.data());
    return written;
}
