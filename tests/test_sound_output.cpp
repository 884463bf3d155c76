/*
 * Drives the sound output through a fake device whose buffer is plain memory, so the tests can
 * read back each byte written and force a failure at a chosen step. The factory makes a
 * FakeDevice, which lends out its own FakeBuffer; both take their orders from the global Fake and
 * log to it, so the record outlives a device deleted in mid-test. The fixture resets that state
 * before installing the factory and host, and releases the device before removing them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/host.h"
#include "test_host_support.h"
#include "core/machine.h"
#include "tia/audio/samples.h"
#include "tia/audio/sound_output.h"

namespace {

using RecordingHost = MessageRecordingHost;

// What the fake layer should do and what it saw.
struct FakeLayer {
    bool failCooperative = false, failBuffer = false, failLock = false;
    uint32_t writeCursor = 0;
    int devicesAlive = 0, devicesMade = 0, mostAliveAtCreation = 0;
    int plays = 0, stops = 0, unlocks = 0;
    uint32_t unlockedLength1 = 0, unlockedLength2 = 0;
    uint8_t* unlockedPiece1 = nullptr;
    uint8_t memory[SampleBufferBytes] = {};
};
FakeLayer Fake;

class FakeBuffer : public LoopingSoundBuffer {
public:
    void PlayLooping() override { ++Fake.plays; }
    void Stop() override { ++Fake.stops; }
    // Treats the memory as a ring cut at the write cursor: with the cursor at 200, piece 1 runs
    // from byte 200 to the end and piece 2 is the first 200 bytes. At cursor 0 piece 2 has length
    // 0 but still a non-null pointer. On failure the outputs are left untouched.
    bool Lock(uint32_t bytes, uint8_t** piece1, uint32_t* length1, uint8_t** piece2, uint32_t* length2) override {
        if (Fake.failLock || bytes != SampleBufferBytes) return false;
        *piece1 = Fake.memory + Fake.writeCursor;
        *length1 = bytes - Fake.writeCursor;
        *piece2 = Fake.memory;
        *length2 = Fake.writeCursor;
        return true;
    }
    void Unlock(uint8_t* piece1, uint32_t length1, uint8_t*, uint32_t length2) override {
        ++Fake.unlocks;
        Fake.unlockedPiece1 = piece1;
        Fake.unlockedLength1 = length1;
        Fake.unlockedLength2 = length2;
    }
};

class FakeDevice : public LoopingSoundDevice {
public:
    FakeDevice() { ++Fake.devicesAlive; }
    ~FakeDevice() override { --Fake.devicesAlive; }
    bool SetCooperativeLevel() override { return !Fake.failCooperative; }
    LoopingSoundBuffer* CreateBuffer(const SoundFormat& format, uint32_t bytes) override {
        // Any other format or size gets null, just like a forced failure, so each test that needs
        // a successful creation also checks what was asked for.
        const bool asked = format.Channels == 2 && format.SamplesPerSec == 11025 && format.BitsPerSample == 8 &&
                           format.BlockAlign == 2 && bytes == SampleBufferBytes;
        // The buffer is a member of the device, so this pointer dies with it and must not be
        // deleted separately.
        return Fake.failBuffer || !asked ? nullptr : &buffer_;
    }

private:
    FakeBuffer buffer_;
};

LoopingSoundDevice* MakeFakeDevice() {
    // Sampled before the new device is constructed: releasing the old one first records 0, while
    // an overlap would record 1.
    Fake.mostAliveAtCreation = std::max(Fake.mostAliveAtCreation, Fake.devicesAlive);
    ++Fake.devicesMade;
    return new FakeDevice;
}

class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        // Needs no device alive, or a later destructor would take devicesAlive below 0.
        Fake = FakeLayer{};
        SetSoundDeviceFactory(MakeFakeDevice);
        SetHost(&host);
        for (int i = 0; i < SampleBufferBytes; ++i) SampleBuffer[i] = static_cast<uint8_t>(i % 121);
    }
    void TearDown() override {
        ReleaseSoundDevice();
        SetSoundDeviceFactory(nullptr);
        SetHost(nullptr);
    }
    RecordingHost host;
};

TEST_F(SoundOutput, FrameIsWrittenFromTheWriteCursorInAtMostTwoPieces) {
    ASSERT_TRUE(CreateSoundOutput());
    for (uint32_t cursor : {0u, 200u, 539u}) {
        Fake.writeCursor = cursor;
        // 0xEE is 238, above the pattern's highest level of 120, so a byte left unwritten cannot
        // match.
        std::fill(std::begin(Fake.memory), std::end(Fake.memory), uint8_t{0xEE});
        ASSERT_TRUE(SubmitSoundFrame());
        for (uint32_t i = 0; i < SampleBufferBytes; ++i)
            ASSERT_EQ(Fake.memory[(cursor + i) % SampleBufferBytes], SampleBuffer[i]) << cursor << " " << i;
        EXPECT_EQ(Fake.unlockedPiece1, Fake.memory + cursor);
        EXPECT_EQ(Fake.unlockedLength1, SampleBufferBytes - cursor);
        EXPECT_EQ(Fake.unlockedLength2, cursor);
    }
    EXPECT_EQ(Fake.unlocks, 3);
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(SoundOutput, CreationFailuresShowTheirMessageAndLeaveNoDevice) {
    struct Case { bool noDevice, failCooperative, failBuffer; const char* message; };
    for (auto [noDevice, failCooperative, failBuffer, message] :
         {Case{true, false, false, "Unable to create DirectSound objectQ"},
          {false, true, false, "Unable to set Cooperative Level!"},
          {false, false, true, "Unable to create Sound Buffer!"}}) {
        // Each case fails one step later than the one before: device, cooperative level, buffer.
        Fake = FakeLayer{.failCooperative = failCooperative, .failBuffer = failBuffer};
        host.Messages.clear();
        SetSoundDeviceFactory(noDevice ? nullptr : MakeFakeDevice);

        EXPECT_FALSE(CreateSoundOutput());
        EXPECT_FALSE(SoundDeviceExists());
        EXPECT_EQ(Fake.devicesAlive, 0) << message;
        // Later frames and play/stop go on silently.
        PlaySoundOutput();
        for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(SubmitSoundFrame());
        StopSoundOutput();
        EXPECT_EQ(Fake.plays + Fake.stops + Fake.unlocks, 0);
        EXPECT_EQ(host.Messages, std::vector<std::string>{message});
    }
}

TEST_F(SoundOutput, LockFailureReleasesTheDeviceAndIsReportedOnce) {
    ASSERT_TRUE(CreateSoundOutput());
    Fake.failLock = true;
    EXPECT_FALSE(SubmitSoundFrame());
    EXPECT_FALSE(SoundDeviceExists());
    EXPECT_EQ(Fake.devicesAlive, 0);
    EXPECT_FALSE(SubmitSoundFrame());
    StopSoundOutput();
    // The second submit also fails, but adds no message because the device is already gone.
    EXPECT_EQ(host.Messages, std::vector<std::string>{"Unable to update sound!"});
    EXPECT_EQ(Fake.stops, 0);

    Fake.failLock = false; // a new run creates the output again
    ASSERT_TRUE(CreateSoundOutput());
    EXPECT_TRUE(SubmitSoundFrame());
    EXPECT_EQ(host.Messages.size(), 1u);
}

TEST_F(SoundOutput, EachCreationReplacesThePreviousDeviceAfterReleasingIt) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(CreateSoundOutput());
    EXPECT_EQ(Fake.devicesMade, 3);
    EXPECT_EQ(Fake.mostAliveAtCreation, 0);
    EXPECT_EQ(Fake.devicesAlive, 1);
    PlaySoundOutput();
    StopSoundOutput();
    // The counters are shared by all three devices, so 1 shows that no replaced buffer was played
    // too.
    EXPECT_EQ(Fake.plays, 1);
    EXPECT_EQ(Fake.stops, 1);
    ReleaseSoundDevice();
    EXPECT_EQ(Fake.devicesAlive, 0);
    EXPECT_FALSE(SubmitSoundFrame()); // released at exit: the buffer is no longer touched
    EXPECT_EQ(Fake.unlocks, 0);
}

} // namespace
