// The stream from a frame's levels to the card: the level path (stream_levels.h), the conversion
// to the card's rate with the ratio nudged from the queue's fill (stream_converter.h,
// StreamRateControl) and 16-bit stereo sample frames for the queue. Toolkit-free; the player's
// SDL device and the benchmark run it, the tests on a clock of their own. Its buffers are
// allocated once.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <optional>

#include "frontend/sound/linear_converter.h"
#include "frontend/sound/sound_stream.h"
#ifdef TENBROOK_LIBSAMPLERATE
#include "frontend/sound/stream_converter.h"
#endif
#include "frontend/sound/stream_levels.h"
#ifdef TENBROOK_SPEEXDSP
#include "frontend/sound/speex_converter.h"
#endif

// The converters the path can use: its own straight lines (the stream's), or, where the library is
// built in, libsamplerate's, which the benchmark measures beside it, and speexdsp's resampler at
// qualities 0 and 3, built only into the benchmark's copy of the path (tenbrook_stream_bench).
enum class StreamConversion { Lines, SrcZeroOrderHold, SrcLinear, SrcSincFastest, SpeexQuality0, SpeexQuality3 };
#ifdef TENBROOK_LIBSAMPLERATE
inline constexpr bool LibraryConversions = true;
#else
inline constexpr bool LibraryConversions = false;
#endif
#ifdef TENBROOK_SPEEXDSP
inline constexpr bool SpeexConversions = true;
#else
inline constexpr bool SpeexConversions = false;
#endif

class StreamPath {
public:
    StreamPath(uint32_t cardRate, bool stereo, StreamConversion conversion = StreamConversion::Lines);

    bool Ready() const;
    uint32_t CardRate() const { return CardRate_; }
    // A new start of sound: the filter, the converter and the rate control start afresh.
    void Start();
    // One frame's levels (two bytes a sample frame, at most a looping buffer's 270) at the card's
    // rate, stereo: valid until the next call. queued and target: the queue's fill and its target
    // now, in milliseconds; filling: the queue waits for its target, which the ratio then leaves
    // alone (a queue that is meant to be short of its target shows no drift).
    std::span<const int16_t> Convert(std::span<const uint8_t> levels, double queuedMilliseconds, double targetMilliseconds,
                                     bool filling = false);

private:
    uint32_t CardRate_;
    double NominalRatio_;
    StreamLevels Levels_;
    LinearConverter Lines_;
#ifdef TENBROOK_LIBSAMPLERATE
    std::optional<StreamConverter> Library_; // a libsamplerate converter instead, with float buffers
#endif
#ifdef TENBROOK_SPEEXDSP
    std::optional<SpeexConverter> Speex_; // speexdsp's instead, with the same float buffers
#endif
    bool Unavailable_ = false; // a conversion asked for that is not built in
    StreamRateControl Control_;
    std::vector<int16_t> Samples_;
    std::vector<float> In_, Out_;
    std::vector<int16_t> Pcm_;
};
