/*
 * Resamples interleaved float frames through a speexdsp state that lives from constructor to
 * destructor and carries the filter's memory from one call to the next. When the state could not
 * be made it stays null, and the other methods then do nothing or return 0.
 */
#include "frontend/sound/speex_converter.h"

#include <cmath>

#include <speex/speex_resampler.h>

#include "frontend/sound/sound_stream.h"

namespace {

SpeexResamplerState* Resampler(void* state) { return static_cast<SpeexResamplerState*>(state); }

constexpr auto InRate = static_cast<spx_uint32_t>(StreamSampleRate);

} // namespace

SpeexConverter::SpeexConverter(int channels, int quality) : Channels_(channels) {
    int error = 0;
    // Built at a ratio of 1; the first call sets the real one.
    OutRate_ = InRate;
    State_ = speex_resampler_init(static_cast<spx_uint32_t>(channels), InRate, OutRate_, quality, &error);
    if (error != RESAMPLER_ERR_SUCCESS && State_) {
        speex_resampler_destroy(Resampler(State_));
        State_ = nullptr;
    }
    Reset();
}

SpeexConverter::~SpeexConverter() {
    if (State_) speex_resampler_destroy(Resampler(State_));
}

void SpeexConverter::Reset() {
    if (!State_) return;
    speex_resampler_reset_mem(Resampler(State_));
    // Without this the first half filter's length of output is the zeros before the start.
    speex_resampler_skip_zeros(Resampler(State_));
}

std::size_t SpeexConverter::Convert(std::span<const float> in, std::span<float> out, double ratio) {
    if (!State_ || in.empty()) return 0;
    // The ratio becomes whole hertz: 4.0001 x 11025 = 44101.1 gives 44101, while 4.00002 gives
    // 44100.2 and so 44100, which leaves a filter built for 44100 as it is.
    const auto outRate = static_cast<uint32_t>(std::lround(ratio * InRate));
    if (outRate != OutRate_) {
        if (speex_resampler_set_rate(Resampler(State_), InRate, outRate) != RESAMPLER_ERR_SUCCESS) return 0;
        // Stored only after success, so a refused rate is tried again at the next call.
        OutRate_ = outRate;
    }
    const auto channels = static_cast<std::size_t>(Channels_);
    auto inFrames = static_cast<spx_uint32_t>(in.size() / channels);
    auto outFrames = static_cast<spx_uint32_t>(out.size() / channels);
    // Both counts go in as room and come back as frames used and written.
    if (speex_resampler_process_interleaved_float(Resampler(State_), in.data(), &inFrames, out.data(), &outFrames) !=
        RESAMPLER_ERR_SUCCESS)
        return 0;
    return outFrames;
}
