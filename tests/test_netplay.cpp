// The netplay on the simulated network: both sides of a game in one process, each with its own
// machine swapped in while it runs, under seeded delays, jitter (reordering), duplicates and
// losses. Both sides must agree at every confirmed frame with each other and with a local run of
// the confirmed inputs; the packet reader must refuse whatever is not a sound packet of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "tenbrook/console.h"
#include "tenbrook/console_state.h"
#include "tenbrook/fnv1a.h"
#include "frontend/display/surface.h"
#include "frontend/files/recording.h"
#include "frontend/input/input_source.h"
#include "frontend/netplay/fake_transport.h"
#include "frontend/netplay/netplay_session.h"
#include "frontend/netplay/packet.h"
#include "frontend/session/frame_step.h"

namespace {

// A 2 KB cartridge whose frames are three lines long and whose RAM folds in every input byte of
// every frame, so that a frame run on a wrong input shows in the machine from then on.
std::vector<uint8_t> MixingCartridge(uint8_t variant = 0) {
    std::vector<uint8_t> image(2048, 0xEA);
    // Each input is mixed with the old value of its RAM byte, so one wrong input keeps showing.
    // ASL followed by ADC #0 rotates the byte instead of losing its top bit: with $80 at 0 and
    // SWCHA at 0xFF, EOR gives 0xFF, ASL gives 0xFE with the carry set, and ADC #0 gives 0xFF.
    const uint8_t code[] = {
        0xA9, 0x00, 0x85, 0x00,             // LDA #0, STA VSYNC
        0xAD, 0x80, 0x02, 0x45, 0x80, 0x0A, // LDA SWCHA, EOR $80, ASL A
        0x69, 0x00, 0x85, 0x80,             // ADC #0, STA $80
        0xA5, 0x0C, 0x45, 0x81, 0x2A,       // LDA INPT4, EOR $81, ROL A
        0x85, 0x81,                         // STA $81
        0xA5, 0x0D, 0x65, 0x82, 0x85, 0x82, // LDA INPT5, ADC $82, STA $82
        0xAD, 0x82, 0x02, 0x45, 0x83, 0x0A, // LDA SWCHB, EOR $83, ASL A
        0x69, 0x00, 0x85, 0x83,             // ADC #0, STA $83
        0xE6, 0x84,                         // INC $84
        0x85, 0x02, 0x85, 0x02,             // STA WSYNC twice
        0xA9, 0x02, 0x85, 0x00,             // LDA #2, STA VSYNC: the frame ends
        0x4C, 0x00, 0xF8,                   // JMP $F800
    };
    std::copy(std::begin(code), std::end(code), image.begin());
    image[0x7F0] = variant; // another image, the same program
    // The end of the image lies at the top of the address space, so offset 0x7FC is the reset
    // vector $FFFC. Low byte first, it reads $F800, where the 2 KB image begins.
    image[0x7FC] = 0x00;
    image[0x7FD] = 0xF8;
    return image;
}

uint64_t StateHash() {
    std::array<uint8_t, StateFormat::Size> bytes{};
    Console::SaveStateTo(bytes);
    return Fnv1a64(bytes);
}

// A player's inputs under a seed: each frame, now and then, a new stick, fire and (for the host)
// switch position.
class SeededInput final : public InputSource {
public:
    explicit SeededInput(uint64_t seed) : Random(seed) {}
    // The frame number is ignored and each call moves the generator on, so the inputs depend on
    // how many calls came before. Asking twice for one frame can give two answers.
    ConsoleInputs InputsFor(uint32_t) override {
        if (Random() % 4 == 0) {
            Current.Swcha = static_cast<uint8_t>(Random());
            Current.Inpt4 = static_cast<uint8_t>(Random() & 0x80);
            // Bits 2, 4 and 5 stay 1 and the others are random: a draw of 0x00 gives 0x34, a draw
            // of 0xFF gives 0xFF.
            Current.Swchb = static_cast<uint8_t>(0x34 | (Random() & 0xCB));
        }
        return Current;
    }

private:
    std::mt19937_64 Random;
    ConsoleInputs Current;
};

// What a side confirmed: the inputs (as a recording) and the machine's hash after every frame.
class Confirmations final : public ConfirmedFrameSink {
public:
    void Confirmed(uint32_t frame, const ConsoleInputs& inputs, std::span<const uint8_t>) override {
        // Frames must be confirmed in order from 1, with no gap and no repeat, however often a
        // frame was rerun before it was confirmed.
        EXPECT_EQ(frame, Made.Frames + 1);
        Made.Add(inputs);
    }
    void StateHashed(uint32_t frame, uint64_t hash) override {
        // Needs a hash for every frame, which is why Config sets HashInterval to 1. Hashes[i] is
        // then the state after frame i + 1, the same layout as LocalRun returns.
        EXPECT_EQ(frame, Hashes.size() + 1);
        Hashes.push_back(hash);
    }
    Recording Made;
    std::vector<uint64_t> Hashes;
};

// One side: its session, its own machine and what it confirmed.
struct Side {
    // The session is handed Input, Surface and Seen, so these are declared before it: members are
    // built in declaration order. The body stores the console as it stands, so the cartridge has
    // to be loaded before a Side is made.
    Side(Transport& transport, const NetplayConfig& config, uint64_t inputSeed)
        : Input(inputSeed), Session(transport, config, Input, Surface.RowTable, &Seen) {
        Console::TakeSnapshot(*Machine);
    }
    // The console is shared by both sides, so a side has it only during its own tick: its machine
    // goes in, the session works, and the result is stored again. Without the final snapshot the
    // frame just run would be lost.
    NetplayTick Tick(uint64_t now, bool runFrame) {
        Console::RestoreSnapshot(*Machine);
        const NetplayTick tick = Session.Tick(now, runFrame);
        Console::TakeSnapshot(*Machine);
        return tick;
    }
    HeadlessSurface Surface;
    SeededInput Input;
    Confirmations Seen;
    NetplaySession Session;
    std::unique_ptr<ConsoleSnapshot> Machine = std::make_unique<ConsoleSnapshot>();
};

struct Schedule {
    // Play reads only the two frame times below. The faults take effect when a test passes them to
    // SetFaults, and the input delay when it goes into the host's Config.
    LinkFaults HostToJoiner, JoinerToHost;
    uint8_t InputDelay = 1;
    uint64_t HostFrameMicros = 16'700, JoinerFrameMicros = 16'700;
};

Schedule ScheduleOf(uint64_t seed) {
    std::mt19937_64 random(seed);
    auto link = [&] {
        LinkFaults faults;
        faults.DelayMs = static_cast<uint32_t>(random() % 120);
        // Jitter is at most the delay: a delay of 80 ms allows 0 to 80. A delay of 0 gives no
        // jitter and uses up no draw.
        faults.JitterMs = faults.DelayMs ? static_cast<uint32_t>(random() % (faults.DelayMs + 1)) : 0;
        faults.LossPercent = static_cast<uint32_t>(random() % 30);
        faults.DuplicatePercent = static_cast<uint32_t>(random() % 20);
        faults.Seed = random();
        return faults;
    };
    Schedule schedule;
    schedule.HostToJoiner = link();
    schedule.JoinerToHost = link();
    schedule.InputDelay = static_cast<uint8_t>(random() % 5);
    schedule.HostFrameMicros = 15'000 + random() % 4'000;
    schedule.JoinerFrameMicros = 15'000 + random() % 4'000;
    return schedule;
}

class NetplayGame : public ::testing::Test {
protected:
    static constexpr uint8_t HostNumber = 1, JoinerNumber = 2, StrangerNumber = 3;

    void SetUp() override { LoadCartridge(MixingCartridge()); }
    static void LoadCartridge(const std::vector<uint8_t>& image) {
        Console::Clear();
        ASSERT_TRUE(Console::LoadBytes(image).Loaded());
        Console::StartRun();
    }

    NetplayConfig Config(NetplayRole role, uint8_t delay = 1) const {
        NetplayConfig config;
        config.Role = role;
        config.Peer = FakeNetwork::AddressOf(HostNumber);
        config.InputDelay = delay;
        config.CartridgeName = "mixing.bin";
        config.HashInterval = 1;
        // Copied when the config is made. A later change to Frames moves only the point where Play
        // stops, not the last frame of a session that already exists.
        config.LastFrame = Frames;
        return config;
    }

    // Runs both sides until both have confirmed every frame, each side's frames due on its own
    // time line; every step of the simulated clock also lets `between` act. Bounded by 60
    // simulated seconds.
    template <typename Between>
    void Play(Side& host, Side& joiner, const Schedule& schedule, Between between) {
        uint64_t hostDue = Clock.Micros(), joinerDue = Clock.Micros();
        for (int step = 0; step < 30'000; ++step) {
            const uint64_t now = Clock.Micros();
            const bool hostRuns = now >= hostDue, joinerRuns = now >= joinerDue;
            // The next frame is due one frame time after the one that ran. A side that had to wait
            // keeps its old due time and so tries again at the next step. With steps of 2,000
            // microseconds, a frame time of 16,700 is in effect 18,000.
            if (host.Tick(now, hostRuns).Ran) hostDue = now + schedule.HostFrameMicros;
            if (joiner.Tick(now, joinerRuns).Ran) joinerDue = now + schedule.JoinerFrameMicros;
            between(step);
            // With Frames at 0 this would hold at the first step, so the tests without a last
            // frame drive the sides in loops of their own.
            if (host.Session.ConfirmedFrame() >= Frames && joiner.Session.ConfirmedFrame() >= Frames) return;
            if (host.Session.Phase() == NetplayPhase::Ended || joiner.Session.Phase() == NetplayPhase::Ended) return;
            Clock.Advance(2'000);
        }
    }
    void Play(Side& host, Side& joiner, const Schedule& schedule) {
        Play(host, joiner, schedule, [](int) {});
    }

    // The machine's hash after each frame of a local run of the recording from the start state.
    std::vector<uint64_t> LocalRun(const std::vector<uint8_t>& start, const Recording& recording) {
        // This overwrites the console, but the sides lose nothing, since each restores its own
        // snapshot at its next tick.
        EXPECT_TRUE(Console::RestoreState(start));
        ReplayInput replay{recording};
        FrameStep step;
        step.Start(FrameSamples::Stream);
        std::vector<uint64_t> hashes;
        for (uint32_t frame = 1; frame <= recording.Frames; ++frame) {
            step.Run(replay, LocalSurface.RowTable);
            hashes.push_back(StateHash());
        }
        return hashes;
    }

    uint32_t Frames = 40;
    SimulatedClock Clock;
    FakeNetwork Network{Clock};
    HeadlessSurface LocalSurface;
};

TEST_F(NetplayGame, ThousandSchedulesAgreeAtEveryConfirmedFrame) {
    uint64_t rerun = 0;
    uint32_t deepest = 0;
    for (uint64_t seed = 1; seed <= 1000; ++seed) {
        SCOPED_TRACE(seed);
        const Schedule schedule = ScheduleOf(seed);
        FakeNetwork network{Clock};
        network.SetFaults(HostNumber, JoinerNumber, schedule.HostToJoiner);
        network.SetFaults(JoinerNumber, HostNumber, schedule.JoinerToHost);
        LoadCartridge(MixingCartridge());
        Side host(network.Endpoint(HostNumber), Config(NetplayRole::Host, schedule.InputDelay), seed * 2);
        Side joiner(network.Endpoint(JoinerNumber), Config(NetplayRole::Join), seed * 2 + 1);
        Play(host, joiner, schedule);
        // Play returns in the same way when a session ends or the simulated time runs out. The
        // phase checks catch the first, the frame counts after them the second.
        ASSERT_EQ(host.Session.Phase(), NetplayPhase::Running) << host.Session.EndMessage();
        ASSERT_EQ(joiner.Session.Phase(), NetplayPhase::Running) << joiner.Session.EndMessage();
        ASSERT_EQ(host.Seen.Made.Frames, Frames);
        ASSERT_EQ(joiner.Seen.Made.Frames, Frames);
        ASSERT_EQ(host.Seen.Made.Changes, joiner.Seen.Made.Changes);
        ASSERT_EQ(host.Seen.Hashes, joiner.Seen.Hashes);
        ASSERT_EQ(host.Session.StartState(), joiner.Session.StartState());
        // The two sides could agree and both be wrong, so the confirmed inputs are also run
        // without a network. Start state, recording and hashes were found equal on both sides
        // above, so one local run serves for both.
        ASSERT_EQ(LocalRun(host.Session.StartState(), host.Seen.Made), host.Seen.Hashes);
        EXPECT_LE(host.Session.Stats().DeepestRollback, MostRollback);
        EXPECT_EQ(joiner.Session.InputDelay(), schedule.InputDelay);
        rerun += host.Session.Stats().FramesRerun + joiner.Session.Stats().FramesRerun;
        deepest = std::max({deepest, host.Session.Stats().DeepestRollback, joiner.Session.Stats().DeepestRollback});
    }
    // The schedules do make the sides roll back, as deep as the window allows.
    EXPECT_GT(rerun, 1000u);
    // As the maximum over both sides, this also holds the joiner to the limit, which the loop
    // checks for the host alone.
    EXPECT_EQ(deepest, MostRollback);
}

TEST_F(NetplayGame, ConsolesThatDifferEndTheGameOnBothSidesNamingTheFrame) {
    Frames = 0; // no last frame
    Side host(Network.Endpoint(HostNumber), Config(NetplayRole::Host), 1);
    NetplayConfig joinerConfig = Config(NetplayRole::Join);
    Side joiner(Network.Endpoint(JoinerNumber), joinerConfig, 2);
    for (int step = 0; step < 2'000 && joiner.Session.Frame() < 20; ++step) {
        host.Tick(Clock.Micros(), true);
        joiner.Tick(Clock.Micros(), true);
        Clock.Advance(2'000);
    }
    ASSERT_GE(joiner.Session.Frame(), 20u);
    // A RAM byte the cartridge never writes changes on the joiner alone: every frame from here on
    // differs, and the first compared is named.
    Console::RestoreSnapshot(*joiner.Machine);
    std::array<uint8_t, StateFormat::Size> state{};
    Console::SaveStateTo(state);
    state[StateFormat::MemoryOffset + 0xF0] ^= 0xFF;
    // The state carries a checksum over everything before it, which has to match the changed byte.
    // It is stored low byte first: a sum ending in 0x7788 puts 0x88 in the first place and 0x77 in
    // the second.
    const uint64_t sum = Fnv1a64(std::span<const uint8_t>(state).first(StateFormat::ChecksumOffset));
    for (std::size_t i = 0; i < 8; ++i) state[StateFormat::ChecksumOffset + i] = static_cast<uint8_t>(sum >> (8 * i));
    ASSERT_TRUE(Console::RestoreState(state));
    Console::TakeSnapshot(*joiner.Machine);
    // The change falls between two frames: if the joiner has run 20, frame 21 is the first whose
    // state differs. With a hash for every frame, that is the number both sides must name.
    const uint32_t changedAfter = joiner.Session.Frame();
    for (int step = 0; step < 2'000 && (host.Session.Phase() != NetplayPhase::Ended ||
                                        joiner.Session.Phase() != NetplayPhase::Ended); ++step) {
        host.Tick(Clock.Micros(), true);
        joiner.Tick(Clock.Micros(), true);
        Clock.Advance(2'000);
    }
    EXPECT_EQ(host.Session.Ending(), NetplayEnding::Differ);
    EXPECT_EQ(joiner.Session.Ending(), NetplayEnding::Differ);
    EXPECT_EQ(joiner.Session.EndMessage(), DifferMessage(changedAfter + 1));
    EXPECT_EQ(host.Session.EndMessage(), DifferMessage(changedAfter + 1));
    EXPECT_EQ(DifferMessage(120), "The two consoles differ from frame 120: the netplay game ends");
}

TEST_F(NetplayGame, TheSideAheadSlowsByTwoPercentAndWaitsBeyondTheWindow) {
    Frames = 0; // no last frame
    Side host(Network.Endpoint(HostNumber), Config(NetplayRole::Host), 1);
    Side joiner(Network.Endpoint(JoinerNumber), Config(NetplayRole::Join), 2);
    // The host's frames come every 10 ms, the joiner's every 20 ms: the host runs ahead until the
    // window stops it.
    Schedule uneven;
    uneven.HostFrameMicros = 10'000;
    uneven.JoinerFrameMicros = 20'000;
    bool hostWaited = false;
    uint64_t hostDue = 0, joinerDue = 0;
    // These steps of 1 ms make 2 simulated seconds, time for about 200 host frames but only 100 of
    // the joiner's. The gap would grow to about 100 frames if nothing held the host back.
    for (int step = 0; step < 2'000; ++step) {
        const uint64_t now = Clock.Micros();
        const NetplayTick tick = host.Tick(now, now >= hostDue);
        if (tick.Ran) hostDue = now + uneven.HostFrameMicros;
        if (tick.Waiting) {
            hostWaited = true;
            EXPECT_NE(host.Session.WaitingSince(), 0u);
            EXPECT_LE(host.Session.Frame(), joiner.Session.Frame() + MostRollback + 2);
        }
        if (joiner.Tick(now, now >= joinerDue).Ran) joinerDue = now + uneven.JoinerFrameMicros;
        Clock.Advance(1'000);
    }
    EXPECT_TRUE(hostWaited);
    EXPECT_GT(host.Session.Stats().FramesWaited, 0u);
    // The factor is only read here. The loop goes on offering the host a frame every 10 ms
    // whatever it says, so the host stays ahead and it is the window that stops it. The joiner,
    // being behind, keeps the normal pace.
    EXPECT_DOUBLE_EQ(host.Session.PaceFactor(), 1.0 + MostPaceSlowdown);
    EXPECT_DOUBLE_EQ(joiner.Session.PaceFactor(), 1.0);
    EXPECT_EQ(joiner.Session.Stats().FramesWaited, 0u);
}

TEST_F(NetplayGame, HostSwitchesAndSticksReachTheirBitsOnly) {
    ConsoleInputs host{0x5A, 0x0B, 0x00, 0x80};   // host: left stick 0101, right 1010 (ignored), fire held
    ConsoleInputs joiner{0x3C, 0x00, 0x80, 0x00}; // joiner: its left stick 0011 moves the right one
    // The high half of each side's stick byte counts: 5 from the host's 0x5A stays high, 3 from
    // the joiner's 0x3C moves to the low half, which makes 0x53. The joiner's own INPT5 of 0x00
    // must not show either.
    const ConsoleInputs game = CombinedInputs(HostPart(host), JoinerPart(joiner));
    EXPECT_EQ(game.Swcha, 0x53);
    EXPECT_EQ(game.Swchb, 0x0B); // the host's switches; the joiner's are not used
    EXPECT_EQ(game.Inpt4, 0x00);
    EXPECT_EQ(game.Inpt5, 0x80); // the joiner's fire is its INPT4, released
    EXPECT_EQ(CombinedInputs(HostPart(ConsoleInputs{}), JoinerPart(ConsoleInputs{})), ConsoleInputs{});
}

TEST_F(NetplayGame, StrangersRandomBytesAndReplayedPacketsChangeNothing) {
    const Schedule schedule = ScheduleOf(7);
    // Plays one game on a new network, with or without the extra packets. The schedule and the
    // input seeds are the same each time, so the extra packets are what sets the two runs apart.
    auto playOnce = [&](bool disturbed) {
        FakeNetwork network{Clock};
        network.SetFaults(HostNumber, JoinerNumber, schedule.HostToJoiner);
        network.SetFaults(JoinerNumber, HostNumber, schedule.JoinerToHost);
        LoadCartridge(MixingCartridge());
        Side host(network.Endpoint(HostNumber), Config(NetplayRole::Host), 14);
        Side joiner(network.Endpoint(JoinerNumber), Config(NetplayRole::Join), 15);
        FakeTransport& stranger = network.Endpoint(StrangerNumber);
        std::mt19937_64 random(99);
        Play(host, joiner, schedule, [&](int step) {
            // From the handshake on: before it, a third address that copies the joiner's Hello
            // is the joiner as far as the host can tell.
            if (!disturbed || host.Session.Phase() != NetplayPhase::Running) return;
            // Random bytes from a third address, and from the peers' own addresses.
            std::vector<uint8_t> bytes(static_cast<std::size_t>(random() % 80));
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
            stranger.Send(FakeNetwork::AddressOf(HostNumber), bytes);
            // Sent through the peers' own endpoints, these bytes come from the expected address,
            // so the sender's address gives no reason to drop them and the packet reader has to
            // refuse them.
            network.Endpoint(HostNumber).Send(FakeNetwork::AddressOf(JoinerNumber), bytes);
            network.Endpoint(JoinerNumber).Send(FakeNetwork::AddressOf(HostNumber), bytes);
            // The sides' own packets, copied by the third address and replayed late by their
            // senders: of the right session, and older than what was read.
            const auto& hostSent = network.SentBy(HostNumber);
            const auto& joinerSent = network.SentBy(JoinerNumber);
            if (step % 5 == 0 && !hostSent.empty() && !joinerSent.empty()) {
                const std::vector<uint8_t> fromHost = hostSent[hostSent.size() / 2];
                const std::vector<uint8_t> fromJoiner = joinerSent[joinerSent.size() / 2];
                stranger.Send(FakeNetwork::AddressOf(HostNumber), fromJoiner);
                stranger.Send(FakeNetwork::AddressOf(JoinerNumber), fromHost);
                network.Endpoint(JoinerNumber).Send(FakeNetwork::AddressOf(HostNumber), fromJoiner);
                network.Endpoint(HostNumber).Send(FakeNetwork::AddressOf(JoinerNumber), fromHost);
            }
        });
        EXPECT_EQ(host.Session.Phase(), NetplayPhase::Running) << host.Session.EndMessage();
        EXPECT_EQ(joiner.Session.Phase(), NetplayPhase::Running) << joiner.Session.EndMessage();
        if (disturbed) {
            for (const Side* side : {&host, &joiner}) {
                // Packets from the third address count under the first number, replays from the
                // peers' own addresses under the second. The total must exceed both together,
                // because random bytes from the peers' addresses are dropped for other reasons.
                EXPECT_GT(side->Session.Stats().DroppedOtherAddress, 0u);
                EXPECT_GT(side->Session.Stats().DroppedStale, 0u);
                EXPECT_GT(side->Session.Stats().DroppedTotal(), side->Session.Stats().DroppedOtherAddress +
                                                                    side->Session.Stats().DroppedStale);
            }
        }
        return std::pair{host.Seen.Hashes, joiner.Seen.Hashes};
    };
    const auto calm = playOnce(false);
    EXPECT_EQ(calm, playOnce(true));
}

TEST_F(NetplayGame, AnotherCartridgeIsRefusedOnBothSidesWithTheHostsFileName) {
    // A Side keeps the console as it is when the Side is built, so the joiner is built while
    // variant 1 is loaded and the host after variant 0 has replaced it. The images differ in one
    // byte that the program never reads, so only a comparison of the images can tell them apart.
    LoadCartridge(MixingCartridge(1));
    Side joiner(Network.Endpoint(JoinerNumber), Config(NetplayRole::Join), 1);
    LoadCartridge(MixingCartridge(0));
    Side host(Network.Endpoint(HostNumber), Config(NetplayRole::Host), 2);
    Play(host, joiner, Schedule{});
    EXPECT_EQ(host.Session.Ending(), NetplayEnding::Refused);
    EXPECT_EQ(joiner.Session.Ending(), NetplayEnding::Refused);
    EXPECT_NE(joiner.Session.EndMessage().find("another cartridge (mixing.bin)"), std::string::npos)
        << joiner.Session.EndMessage();
    EXPECT_NE(host.Session.EndMessage().find("another cartridge"), std::string::npos);
}

TEST_F(NetplayGame, AJoinerOfAnotherNetplayVersionIsRefusedWithTheReason) {
    Side host(Network.Endpoint(HostNumber), Config(NetplayRole::Host), 1);
    HelloPayload hello;
    hello.Version = NetPacket::NetplayVersion + 1;
    // The cartridge is the host's own, which leaves the version as the only reason to refuse.
    hello.Cartridge = Sha256Of(Console::CartridgeImage());
    std::vector<uint8_t> bytes;
    WriteHello(bytes, 99, hello);
    FakeTransport& joiner = Network.Endpoint(JoinerNumber);
    joiner.Send(FakeNetwork::AddressOf(HostNumber), bytes);
    host.Tick(Clock.Micros(), true);
    EXPECT_EQ(host.Session.Ending(), NetplayEnding::Refused);
    EXPECT_EQ(host.Session.EndMessage(), "A player with another version of the netplay was refused.");
    std::array<uint8_t, NetPacket::MostBytes> answer{};
    NetAddress from;
    const auto size = joiner.Receive(answer, from);
    ASSERT_TRUE(size.has_value());
    Packet refusal;
    // The refusal must carry the session number 99 of the Hello it answers; with another number
    // the reader would report OtherSession.
    ASSERT_EQ(ReadPacket(std::span<const uint8_t>(answer).first(*size), {99}, refusal), PacketFault::None);
    EXPECT_EQ(refusal.Type, PacketType::Refuse);
    EXPECT_EQ(refusal.Refuse.Reason, RefuseReason::OtherVersion);
    EXPECT_EQ(refusal.Refuse.HostCartridgeName, "mixing.bin");
}

TEST_F(NetplayGame, APeerThatVanishesEndsTheGameAfterThreeSeconds) {
    Side host(Network.Endpoint(HostNumber), Config(NetplayRole::Host), 1);
    Side joiner(Network.Endpoint(JoinerNumber), Config(NetplayRole::Join), 2);
    // Set after the configs were made, so Play stops at 10 while the sessions still have 40 as
    // their last frame. The host is thus in the middle of a game when the joiner falls silent.
    Frames = 10;
    Play(host, joiner, Schedule{});
    ASSERT_EQ(host.Session.ConfirmedFrame(), Frames);
    // The joiner is gone: only the host goes on.
    const uint64_t gone = Clock.Micros();
    for (int step = 0; step < 5'000 && host.Session.Phase() != NetplayPhase::Ended; ++step) {
        host.Tick(Clock.Micros(), true);
        Clock.Advance(1'000);
    }
    EXPECT_EQ(host.Session.Ending(), NetplayEnding::ConnectionLost);
    // The three seconds count from the last packet, which came a little before the moment noted in
    // gone, and the clock moves in steps of 1 ms. The 20 ms on either side leave room for both.
    EXPECT_GE(Clock.Micros() - gone, DefaultLostAfterMicros - 20'000);
    EXPECT_LE(Clock.Micros() - gone, DefaultLostAfterMicros + 20'000);
    EXPECT_NE(host.Session.EndMessage().find("no packet for 3 seconds"), std::string::npos) << host.Session.EndMessage();
}

TEST_F(NetplayGame, NoJoinerWithinTheConnectTime) {
    Side host(Network.Endpoint(HostNumber), Config(NetplayRole::Host), 1);
    for (int step = 0; step < 20'000 && host.Session.Phase() != NetplayPhase::Ended; ++step) {
        host.Tick(Clock.Micros(), true);
        Clock.Advance(1'000);
    }
    EXPECT_EQ(host.Session.Ending(), NetplayEnding::NoPeer);
}

TEST_F(NetplayGame, PauseHoldsBothSidesAndEndReachesTheOther) {
    Frames = 0; // no last frame
    Side host(Network.Endpoint(HostNumber), Config(NetplayRole::Host), 1);
    Side joiner(Network.Endpoint(JoinerNumber), Config(NetplayRole::Join), 2);
    for (int step = 0; step < 200; ++step) {
        host.Tick(Clock.Micros(), true);
        joiner.Tick(Clock.Micros(), true);
        Clock.Advance(2'000);
    }
    ASSERT_GT(joiner.Session.Frame(), 0u);
    host.Session.SetPaused(true);
    // These 200 ms let the pause reach the joiner and both sides come to rest. The frame numbers
    // are noted only afterwards, or a frame run in the meantime would look like a pause that does
    // not hold.
    for (int step = 0; step < 100; ++step) {
        host.Tick(Clock.Micros(), true);
        joiner.Tick(Clock.Micros(), true);
        Clock.Advance(2'000);
    }
    EXPECT_TRUE(joiner.Session.PausedByPeer());
    const uint32_t hostFrame = host.Session.Frame(), joinerFrame = joiner.Session.Frame();
    for (int step = 0; step < 100; ++step) {
        EXPECT_FALSE(host.Tick(Clock.Micros(), true).Ran);
        EXPECT_FALSE(joiner.Tick(Clock.Micros(), true).Ran);
        Clock.Advance(2'000);
    }
    EXPECT_EQ(host.Session.Frame(), hostFrame);
    EXPECT_EQ(joiner.Session.Frame(), joinerFrame);
    host.Session.SetPaused(false);
    // The joiner is not ticked again after this, so End itself has to send the notice from which
    // the host learns of it.
    joiner.Session.End(Clock.Micros());
    for (int step = 0; step < 100 && host.Session.Phase() != NetplayPhase::Ended; ++step) {
        host.Tick(Clock.Micros(), true);
        Clock.Advance(2'000);
    }
    EXPECT_EQ(host.Session.Ending(), NetplayEnding::PeerEnded);
    EXPECT_EQ(host.Session.EndMessage(), "The other player ended the netplay game.");
}

// --- The packet reader ------------------------------------------------------------------------

struct ReaderCase {
    const char* What;
    void (*Spoil)(std::vector<uint8_t>& packet);
    PacketFault Expected;
};

// Writes the checksum anew after a change, so that the reader gets past it to the check a case is
// about. It is the low 32 bits of the FNV-1a hash of everything before it, low byte first. The
// packet must be at least ChecksumSize long, or the subtraction wraps around.
void Reseal(std::vector<uint8_t>& packet) {
    const std::size_t body = packet.size() - NetPacket::ChecksumSize;
    const auto sum = static_cast<uint32_t>(Fnv1a64(std::span<const uint8_t>(packet).first(body)));
    for (std::size_t i = 0; i < 4; ++i) packet[body + i] = static_cast<uint8_t>(sum >> (8 * i));
}

// The packet that the table's cases spoil: session 77 with the inputs of frames 4, 5 and 6, since
// FirstInput is 4 and InputCount is 3.
std::vector<uint8_t> SoundInput() {
    InputPayload input;
    input.Sequence = 9;
    input.Ack = 3;
    input.Frame = 5;
    input.Confirmed = 4;
    input.FirstInput = 4;
    input.InputCount = 3;
    std::vector<uint8_t> packet;
    WriteInput(packet, 77, input);
    return packet;
}

// The cases also count from here: the four bytes before it hold FirstInput, low byte first, and
// the inputs start right after it with a stick.
constexpr std::size_t InputCountAt = NetPacket::HeaderSize + 34;

TEST(NetplayPacketReader, RefusesEveryUnsoundPacket) {
    // Cases that reseal test a check other than the checksum. Those that do not are either about
    // the checksum itself or expect a fault that is reported ahead of it: a packet cut short has a
    // wrong checksum too, yet must come back as BadLength. A change in the reader's order of
    // checks therefore shows here.
    const ReaderCase cases[] = {
        {"sound", [](std::vector<uint8_t>&) {}, PacketFault::None},
        {"empty", [](std::vector<uint8_t>& p) { p.clear(); }, PacketFault::TooShort},
        {"cut short", [](std::vector<uint8_t>& p) { p.resize(p.size() - 1); }, PacketFault::BadLength},
        {"one byte more", [](std::vector<uint8_t>& p) { p.push_back(0); }, PacketFault::BadLength},
        {"not ours", [](std::vector<uint8_t>& p) { p[0] = 'X'; }, PacketFault::NotOurs},
        {"another format version", [](std::vector<uint8_t>& p) { p[4] = 2; Reseal(p); }, PacketFault::OtherFormat},
        {"another session", [](std::vector<uint8_t>& p) { p[6] ^= 1; Reseal(p); }, PacketFault::OtherSession},
        {"session 0", [](std::vector<uint8_t>& p) { p[6] = p[7] = p[8] = p[9] = 0; Reseal(p); }, PacketFault::OtherSession},
        {"a payload length that lies", [](std::vector<uint8_t>& p) { p[10] += 2; Reseal(p); }, PacketFault::BadLength},
        {"bad checksum", [](std::vector<uint8_t>& p) { p.back() ^= 0x40; }, PacketFault::BadChecksum},
        {"a flipped payload bit", [](std::vector<uint8_t>& p) { p[20] ^= 4; }, PacketFault::BadChecksum},
        {"unknown type", [](std::vector<uint8_t>& p) { p[5] = 9; Reseal(p); }, PacketFault::UnknownType},
        {"an input count that lies", [](std::vector<uint8_t>& p) { p[InputCountAt] = 4; Reseal(p); }, PacketFault::BadLength},
        {"a stick with stray bits", [](std::vector<uint8_t>& p) { p[InputCountAt + 1] = 0x10; Reseal(p); }, PacketFault::BadField},
        {"unknown flags", [](std::vector<uint8_t>& p) { p[NetPacket::HeaderSize + 17] = 0x80; Reseal(p); }, PacketFault::BadField},
        {"inputs from frame 0", [](std::vector<uint8_t>& p) { p[InputCountAt - 4] = 0; Reseal(p); }, PacketFault::OutsideWindow},
        {"inputs past the window", [](std::vector<uint8_t>& p) { p[InputCountAt - 4] = 9; Reseal(p); }, PacketFault::OutsideWindow},
        {"an ack of a frame not sent", [](std::vector<uint8_t>& p) { p[NetPacket::HeaderSize + 4] = 8; Reseal(p); }, PacketFault::OutsideWindow},
    };
    // Session 77, inputs up to frame 10 and acks up to frame 7. With FirstInput at 9 the three
    // inputs are for frames 9, 10 and 11, and 11 is past the window; an ack of 8 is past 7.
    PacketExpectation expect{77, 10, 7};
    for (const ReaderCase& c : cases) {
        std::vector<uint8_t> packet = SoundInput();
        c.Spoil(packet);
        Packet read;
        EXPECT_EQ(ReadPacket(packet, expect, read), c.Expected) << c.What;
    }
}

TEST(NetplayPacketReader, ReadsBackWhatTheWritersWrite) {
    // One buffer serves all the writers, so each has to replace what is in it. A packet appended
    // to the last one would not read back as the one just written.
    std::vector<uint8_t> bytes;
    Packet read;
    HelloPayload hello;
    hello.Cartridge[5] = 0xAB;
    WriteHello(bytes, 5, hello);
    ASSERT_EQ(ReadPacket(bytes, {}, read), PacketFault::None);
    EXPECT_EQ(read.Type, PacketType::Hello);
    EXPECT_EQ(read.Session, 5u);
    EXPECT_EQ(read.Hello.Cartridge, hello.Cartridge);

    WriteRefuse(bytes, 5, {RefuseReason::OtherCartridge, "orchard\n.bin"});
    ASSERT_EQ(ReadPacket(bytes, {5}, read), PacketFault::None);
    EXPECT_EQ(read.Refuse.HostCartridgeName, "orchard.bin"); // no control character is passed on

    const std::vector<uint8_t> state(2500, 0x11);
    // The last of three pieces: the first two cover 2,048 of the 2,500 bytes, which leaves 452 for
    // this one.
    StateChunkPayload chunk{3, true, 2, 3, 2500, 42, std::span<const uint8_t>(state).subspan(2048)};
    WriteStateChunk(bytes, 5, chunk);
    ASSERT_EQ(ReadPacket(bytes, {5}, read), PacketFault::None);
    EXPECT_EQ(read.Chunk.Bytes.size(), 452u);
    EXPECT_TRUE(read.Chunk.FromRunningGame);
    chunk.Count = 4; // does not fit the size
    WriteStateChunk(bytes, 5, chunk);
    EXPECT_EQ(ReadPacket(bytes, {5}, read), PacketFault::BadField);
    // The count is put right again, so that the input delay is the only bad field: 3 was accepted
    // above, 5 is not.
    chunk.Count = 3;
    chunk.InputDelay = 5;
    WriteStateChunk(bytes, 5, chunk);
    EXPECT_EQ(ReadPacket(bytes, {5}, read), PacketFault::BadField);
}

TEST(NetplayPacketReader, RandomBytesAreNeverTaken) {
    std::mt19937_64 random(5);
    Packet read;
    for (int i = 0; i < 20'000; ++i) {
        std::vector<uint8_t> bytes(static_cast<std::size_t>(random() % 120));
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        // Every second round starts with the right magic where the bytes have room for it, so that
        // the reader cannot refuse it by the first bytes and the later checks have to. The fixed
        // seed gives the same bytes on each run.
        if (i % 2 && bytes.size() >= 4) std::copy(std::begin(NetPacket::Magic), std::end(NetPacket::Magic), bytes.begin());
        EXPECT_NE(ReadPacket(bytes, {}, read), PacketFault::None);
    }
}

} // namespace
