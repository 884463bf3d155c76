#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/host.h"
#include "core/machine.h"
#include "platform/sdl_sound.h"
#include "tia/audio/samples.h"
#include "tia/audio/sound_output.h"

namespace {

// Counts how many bytes from `at` on repeat `frame` from its first byte.
size_t RepeatsFrom(const std::vector<uint8_t>& played, size_t at, const uint8_t* frame) {
    size_t n = 0;
    while (at + n < played.size() && played[at + n] == frame[n % SampleBufferBytes]) ++n;
    return n;
}

using Milliseconds = std::chrono::milliseconds;

// Runs `session` on a sound output over SDL's disk driver, which writes every byte the device
// played, SDL's silence while paused included; returns those bytes. Empty with a skip message
// when SDL audio runs another driver in this process.
std::vector<uint8_t> Record(const std::function<void()>& session, std::string* skip) {
    char path[] = "/tmp/tenbrook-sound-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        *skip = "no temporary file";
        return {};
    }
    close(fd);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path, 1);
    ClearMachineForTesting();
    SetSoundDeviceFactory(CreateSdlSoundDevice);
    if (!CreateSoundOutput()) {
        *skip = "no SDL sound device";
    } else if (std::string(SDL_GetCurrentAudioDriver()) != "disk") {
        *skip = "SDL audio was started with another driver in this process";
    } else {
        session();
    }
    ReleaseSoundDevice();
    SetSoundDeviceFactory(nullptr);
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> played{std::istreambuf_iterator<char>(file), {}};
    unlink(path);
    return skip->empty() ? played : std::vector<uint8_t>{};
}

TEST(SoundSdl, DevicePlaysTheLatestFrameFromItsStartOverAndOver) {
    uint8_t first[SampleBufferBytes], second[SampleBufferBytes];
    for (int i = 0; i < SampleBufferBytes; ++i) {
        first[i] = static_cast<uint8_t>(2 * ((i + 1) % 61)); // even levels, not starting at silence
        second[i] = static_cast<uint8_t>(1 + 2 * (i % 60));  // odd levels: never mistaken for the first
    }
    std::string skip;
    const std::vector<uint8_t> played = Record([&] {
        std::this_thread::sleep_for(Milliseconds(80)); // paused before the first play
        std::copy(std::begin(first), std::end(first), SampleBuffer);
        ASSERT_TRUE(SubmitSoundFrame());
        PlaySoundOutput();
        std::this_thread::sleep_for(Milliseconds(150));
        std::copy(std::begin(second), std::end(second), SampleBuffer);
        ASSERT_TRUE(SubmitSoundFrame()); // the write cursor is now somewhere inside the buffer
        std::this_thread::sleep_for(Milliseconds(150));
        StopSoundOutput();
        std::this_thread::sleep_for(Milliseconds(80));
    }, &skip);
    if (!skip.empty()) GTEST_SKIP() << skip;

    // The silence around the play is level 0, a silent frame's level, so neither edge steps.
    size_t at = 0;
    while (at < played.size() && played[at] == 0) ++at;
    EXPECT_GT(at, 0u) << "no silence before the first play";
    const size_t firstRun = RepeatsFrom(played, at, first);
    const size_t secondRun = RepeatsFrom(played, at + firstRun, second);
    EXPECT_GE(firstRun, 2u * SampleBufferBytes);
    EXPECT_GE(secondRun, 2u * SampleBufferBytes);
    const size_t stoppedAt = at + firstRun + secondRun;
    EXPECT_LT(stoppedAt, played.size()) << "no silence after the stop";
    for (size_t i = stoppedAt; i < played.size(); ++i)
        ASSERT_EQ(played[i], 0) << "after stop, byte " << i << " of " << played.size();
}

// A silent game started, stopped and started again: every byte played is level 0, so the
// pauses are indistinguishable from the game's own silence.
TEST(SoundSdl, StartsAndStopsOfASilentFrameAreSilent) {
    std::string skip;
    const std::vector<uint8_t> played = Record([] {
        std::fill(std::begin(SampleBuffer), std::end(SampleBuffer), uint8_t{0});
        std::this_thread::sleep_for(Milliseconds(60));
        ASSERT_TRUE(SubmitSoundFrame());
        for (int run = 0; run < 2; ++run) {
            PlaySoundOutput();
            std::this_thread::sleep_for(Milliseconds(80));
            StopSoundOutput();
            std::this_thread::sleep_for(Milliseconds(60));
        }
    }, &skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_GE(played.size(), 4u * SampleBufferBytes);
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], 0) << "byte " << i << " of " << played.size();
}

} // namespace
