#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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

// SDL's disk driver writes every byte the device played, silence (0x80) while paused.
TEST(SoundSdl, DevicePlaysTheLatestFrameFromItsStartOverAndOver) {
    char path[] = "/tmp/tenbrook-sound-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path, 1);
    ClearMachineForTesting();
    SetSoundDeviceFactory(CreateSdlSoundDevice);
    ASSERT_TRUE(CreateSoundOutput());
    if (std::string(SDL_GetCurrentAudioDriver()) != "disk") {
        ReleaseSoundDevice();
        GTEST_SKIP() << "SDL audio was started with another driver in this process";
    }

    uint8_t first[SampleBufferBytes], second[SampleBufferBytes];
    for (int i = 0; i < SampleBufferBytes; ++i) {
        first[i] = static_cast<uint8_t>(2 * (i % 61));      // even levels
        second[i] = static_cast<uint8_t>(1 + 2 * (i % 60)); // odd levels: never mistaken for the first
    }
    std::copy(std::begin(first), std::end(first), SampleBuffer);
    ASSERT_TRUE(SubmitSoundFrame());
    PlaySoundOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::copy(std::begin(second), std::end(second), SampleBuffer);
    ASSERT_TRUE(SubmitSoundFrame()); // the write cursor is now somewhere inside the buffer
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    StopSoundOutput();
    ReleaseSoundDevice();
    SetSoundDeviceFactory(nullptr);

    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> played{std::istreambuf_iterator<char>(file), {}};
    unlink(path);

    size_t at = 0;
    while (at < played.size() && played[at] == 0x80) ++at;
    const size_t firstRun = RepeatsFrom(played, at, first);
    const size_t secondRun = RepeatsFrom(played, at + firstRun, second);
    EXPECT_GE(firstRun, 2u * SampleBufferBytes);
    EXPECT_GE(secondRun, 2u * SampleBufferBytes);
    for (size_t i = at + firstRun + secondRun; i < played.size(); ++i)
        ASSERT_EQ(played[i], 0x80) << "after stop, byte " << i << " of " << played.size();
}

} // namespace
