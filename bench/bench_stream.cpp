// The player's sound stream per frame: a frame's 184 sample frames of levels through the level
// path, the conversion to the card's rate (with the rate control), the queue's push and the
// card's pull of as much, at a card of 11,025 Hz (a ratio near 1), 44.1 kHz and 48 kHz, for the
// converter the stream uses and the others it was chosen among (libsamplerate's and speexdsp's). scripts/callgrind-stream.sh
// counts the host instructions of StreamFrame, which is one frame's work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frontend/sound/sound_stream.h"
#include "frontend/sound/stream_path.h"

namespace {

constexpr int FrameSamples = 184;

// Two tones as a game sounds: channel 0 a square of 5.6-sample halves at volume 15, channel 1
// one of 20-sample halves at volume 8.
std::vector<uint8_t> GameLevels(int frames) {
    std::vector<uint8_t> levels(2 * static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        levels[2 * static_cast<std::size_t>(i)] = (i * 10 / 56) % 2 ? 120 : 0;
        levels[2 * static_cast<std::size_t>(i) + 1] = (i / 20) % 2 ? 64 : 0;
    }
    return levels;
}

struct Stream {
    StreamPath Path;
    StreamQueue Queue;
    std::vector<int16_t> Card;

    Stream(uint32_t rate, StreamConversion conversion)
        : Path(rate, false, conversion), Queue(rate, rate / 2, rate * 40 / 1000),
          Card(2 * static_cast<std::size_t>(FrameSamples * rate / 11025)) {
        Queue.Start();
        Path.Start();
    }
};

// StreamFrame's calls, for the instruction count per frame: written to standard error at the
// end when TENBROOK_STREAM_FRAMES is set.
struct FrameCount {
    uint64_t Calls = 0;
    ~FrameCount() {
        if (std::getenv("TENBROOK_STREAM_FRAMES")) std::fprintf(stderr, "stream frames: %llu\n", static_cast<unsigned long long>(Calls));
    }
} Frames;

// One frame's work, as the player does it: the queue's figures, the path, the push; and the
// card's pull of a frame's worth.
[[gnu::noinline]] void StreamFrame(Stream& stream, const std::vector<uint8_t>& levels) {
    ++Frames.Calls;
    const double rate = stream.Queue.Rate();
    const std::span<const int16_t> pcm = stream.Path.Convert(levels, 1000.0 * stream.Queue.Queued() / rate,
                                                             1000.0 * stream.Queue.Target() / rate, stream.Queue.Filling());
    stream.Queue.Push(pcm);
    stream.Queue.Pull(stream.Card);
}

void StreamPathFrame(benchmark::State& state) {
    const auto rate = static_cast<uint32_t>(state.range(0));
    Stream stream(rate, static_cast<StreamConversion>(state.range(1)));
    const std::vector<uint8_t> levels = GameLevels(FrameSamples);
    for (int i = 0; i < 60; ++i) StreamFrame(stream, levels); // the queue at its target, playing
    for (auto _ : state) StreamFrame(stream, levels);
    state.SetItemsProcessed(state.iterations());
}

void Rates(benchmark::internal::Benchmark* b) {
    b->ArgNames({"rate", "converter"});
    // 0: the stream's own lines; 1, 2, 3: libsamplerate's zero-order hold, linear, fastest sinc;
    // 4, 5: speexdsp's resampler at quality 0 and 3.
    for (const auto conversion : {StreamConversion::Lines, StreamConversion::SrcZeroOrderHold, StreamConversion::SrcLinear,
                                  StreamConversion::SrcSincFastest, StreamConversion::SpeexQuality0, StreamConversion::SpeexQuality3}) {
        const bool speex = conversion == StreamConversion::SpeexQuality0 || conversion == StreamConversion::SpeexQuality3;
        if (speex ? !SpeexConversions : conversion != StreamConversion::Lines && !LibraryConversions) continue; // not built in
        for (const int rate : {11025, 44100, 48000}) b->Args({rate, static_cast<int>(conversion)});
    }
}

} // namespace

BENCHMARK(StreamPathFrame)->Apply(Rates);
