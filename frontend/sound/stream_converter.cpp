/*
 * Resamples interleaved float frames with libsamplerate, one state per object keeping the signal
 * continuous between calls. A failed creation leaves the state null, and Convert then returns 0.
 */
#include "frontend/sound/stream_converter.h"

#include <samplerate.h>

namespace {

int ConverterType(StreamConverter::Kind kind) {
    switch (kind) {
    case StreamConverter::Kind::ZeroOrderHold: return SRC_ZERO_ORDER_HOLD;
    case StreamConverter::Kind::Linear: return SRC_LINEAR;
    case StreamConverter::Kind::SincFastest: return SRC_SINC_FASTEST;
    }
    return SRC_LINEAR;
}

} // namespace

StreamConverter::StreamConverter(int channels, Kind kind) : Channels_(channels) {
    int error = 0;
    State_ = src_new(ConverterType(kind), channels, &error);
}

StreamConverter::~StreamConverter() {
    if (State_) src_delete(static_cast<SRC_STATE*>(State_));
}

void StreamConverter::Reset() {
    if (State_) src_reset(static_cast<SRC_STATE*>(State_));
}

std::size_t StreamConverter::Convert(std::span<const float> in, std::span<float> out, double ratio) {
    if (!State_ || in.empty()) return 0;
    const auto channels = static_cast<std::size_t>(Channels_);
    // Zeroing leaves end_of_input at 0, so libsamplerate expects more input and may hold back the
    // last samples for the next call.
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size() / channels);
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size() / channels);
    data.src_ratio = ratio;
    if (src_process(static_cast<SRC_STATE*>(State_), &data) != 0) return 0;
    // The count of input frames used is not read, so out needs room for the whole result.
    return static_cast<std::size_t>(data.output_frames_gen);
}
