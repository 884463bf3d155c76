/*
 * Turns one frame's two-channel levels into 16-bit stereo at the card's rate. The constructor
 * picks one converter and sizes the buffers for the largest frame. Each Convert call filters the
 * levels, derives a ratio from the queue's fill and resamples, through 16-bit samples for the
 * straight lines or floats for a library's converter. Filter and converter carry state from one
 * call to the next, so frames must come in order, with Start before a new run.
 */
#include "frontend/sound/stream_path.h"

#include <algorithm>

#include "tenbrook/timing.h"

namespace {

#ifdef TENBROOK_LIBSAMPLERATE
StreamConverter::Kind LibraryKind(StreamConversion conversion) {
    switch (conversion) {
    case StreamConversion::SrcZeroOrderHold: return StreamConverter::Kind::ZeroOrderHold;
    case StreamConversion::SrcSincFastest: return StreamConverter::Kind::SincFastest;
    default: return StreamConverter::Kind::Linear;
    }
}
#endif

constexpr bool SpeexConversion(StreamConversion conversion) {
    return conversion == StreamConversion::SpeexQuality0 || conversion == StreamConversion::SpeexQuality3;
}

} // namespace

StreamPath::StreamPath(uint32_t cardRate, bool stereo, StreamConversion conversion)
    : CardRate_(cardRate), NominalRatio_(static_cast<double>(cardRate) / StreamSampleRate), Levels_(stereo),
      Lines_(Levels_.Channels(), Timing::SamplesPerFrame), Control_(40.0) {
    const auto channels = static_cast<std::size_t>(Levels_.Channels());
    // The most a frame can give with the whole nudge, and some room for the converter's carry.
    const auto outFrames = static_cast<std::size_t>(Timing::SamplesPerFrame * NominalRatio_ * (1 + 2 * StreamRateControl::MostNudge)) + 64;
    Samples_.resize(channels * Timing::SamplesPerFrame);
    Pcm_.resize(StreamQueue::Channels * outFrames);
    // The straight lines work from Samples_ into Pcm_, so the float buffers stay empty.
    if (conversion == StreamConversion::Lines) return;
    In_.resize(channels * Timing::SamplesPerFrame);
    Out_.resize(channels * outFrames);
#ifdef TENBROOK_SPEEXDSP
    if (SpeexConversion(conversion)) {
        Speex_.emplace(Levels_.Channels(), conversion == StreamConversion::SpeexQuality0 ? 0 : 3);
        return;
    }
#endif
#ifdef TENBROOK_LIBSAMPLERATE
    if (!SpeexConversion(conversion)) {
        Library_.emplace(Levels_.Channels(), LibraryKind(conversion));
        return;
    }
#endif
    // Reached only when the library for the requested conversion is not built in; Ready then
    // returns false.
    Unavailable_ = true;
}

bool StreamPath::Ready() const {
#ifdef TENBROOK_SPEEXDSP
    if (Speex_) return Speex_->Ready();
#endif
#ifdef TENBROOK_LIBSAMPLERATE
    if (Library_) return Library_->Ready();
#endif
    return !Unavailable_;
}

void StreamPath::Start() {
    Levels_.Reset();
    Lines_.Reset();
#ifdef TENBROOK_LIBSAMPLERATE
    if (Library_) Library_->Reset();
#endif
#ifdef TENBROOK_SPEEXDSP
    if (Speex_) Speex_->Reset();
#endif
    Control_.Reset();
}

std::span<const int16_t> StreamPath::Convert(std::span<const uint8_t> levels, double queuedMilliseconds, double targetMilliseconds,
                                             bool filling) {
    // Two bytes make a frame. Frames past SamplesPerFrame are dropped, since Samples_ and In_ hold
    // no more.
    const std::size_t frames = std::min<std::size_t>(levels.size() / 2, Timing::SamplesPerFrame);
    if (frames == 0) return {};
    const auto channels = static_cast<std::size_t>(Levels_.Channels());
    Control_.SetTarget(targetMilliseconds);
    // Resetting on each filling call means the control starts afresh once the queue has filled.
    // Until then the plain ratio applies, such as 4 for a 44,100 Hz card and an 11,025 Hz stream.
    if (filling) Control_.Reset();
    const double ratio = NominalRatio_ * (filling ? 1.0 : Control_.Factor(queuedMilliseconds));
    bool lines = true;
#ifdef TENBROOK_LIBSAMPLERATE
    if (Library_) lines = false;
#endif
#ifdef TENBROOK_SPEEXDSP
    if (Speex_) lines = false;
#endif
    if (lines) {
        Levels_.FilterSamples(levels.first(2 * frames), Samples_.data());
        // The last argument is room in stereo frames, half of Pcm_'s count of values.
        const std::size_t produced =
            Lines_.Convert(std::span<const int16_t>(Samples_.data(), frames * channels), ratio, Pcm_.data(), Pcm_.size() / 2);
        return {Pcm_.data(), 2 * produced};
    }
    Levels_.Filter(levels.first(2 * frames), In_.data());
    const std::span<const float> in(In_.data(), frames * channels);
    std::size_t produced = 0;
#ifdef TENBROOK_LIBSAMPLERATE
    if (Library_) produced = Library_->Convert(in, Out_, ratio);
#endif
#ifdef TENBROOK_SPEEXDSP
    if (Speex_) produced = Speex_->Convert(in, Out_, ratio);
#endif
    int16_t* pcm = Pcm_.data();
    if (channels == 1) {
        // The mono mix goes to both speakers: Out_[3] fills pcm[6] and pcm[7].
        for (std::size_t i = 0; i < produced; ++i) pcm[2 * i] = pcm[2 * i + 1] = PcmSample(Out_[i]);
    } else {
        // Stereo output is already interleaved, so values map one to one, two a frame.
        for (std::size_t i = 0; i < 2 * produced; ++i) pcm[i] = PcmSample(Out_[i]);
    }
    return {Pcm_.data(), 2 * produced};
}
