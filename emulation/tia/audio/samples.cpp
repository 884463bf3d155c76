#include "tia/audio/samples.h"

#include <algorithm>

#include "core/machine.h"
#include "tia/audio/tone.h"

uint8_t SampleBuffer[SampleBufferBytes];

void InitAudio(uint16_t clock, uint16_t rate) {
    for (ToneChannel& ch : Machine.Audio.Channel) {
        ch.Poly4 = ch.Poly5 = ch.Poly9 = 0;
        ch.ToneVolume = 0;
        ch.ToneCounter = 0;
    }
    Machine.Audio.SampleAccumulator = 0;
    Machine.Audio.SampleStep =
        rate >= clock ? uint16_t{0xFFFF} : static_cast<uint16_t>((uint32_t{rate} << 16) / clock);
}

void GenerateSamples(uint8_t* as, uint8_t* buffer, int count) {
    AudioState& audio = Machine.Audio;
    if (audio.SampleStep == 0) { // not initialised, or rate 0: no tick would ever carry
        std::fill_n(buffer, 2 * std::max(count, 0), uint8_t{0});
        return;
    }
    // No instruction runs while the samples are made, so the AUDC images, and with them the
    // waveforms, hold through the call.
    const WaveformStep step0 = WaveformIn<0>(as), step1 = WaveformIn<1>(as);
    for (int i = 0; i < count; ++i) {
        uint32_t sum;
        do {
            TickChannel<0>(step0);
            TickChannel<1>(step1);
            sum = uint32_t{audio.SampleAccumulator} + audio.SampleStep;
            audio.SampleAccumulator = static_cast<uint16_t>(sum);
        } while (sum <= 0xFFFF);
        *buffer++ = audio.Channel[0].ToneLevel;
        *buffer++ = audio.Channel[1].ToneLevel;
    }
}
