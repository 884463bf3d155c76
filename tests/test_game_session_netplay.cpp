// The game session's netplay with fake ports: the player's session on one side of the simulated
// network, a bare NetplaySession on the other (each with its own machine swapped in while it
// runs), driven from the fake event loop. What the player shows and refuses, pause, the ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tenbrook/console_state.h"
#include "core/machine.h"
#include "frontend/display/surface.h"
#include "frontend/files/recording.h"
#include "frontend/files/state_file.h"
#include "frontend/files/state_folder.h"
#include "frontend/input/key_map.h"
#include "frontend/netplay/fake_transport.h"
#include "frontend/options/player_options.h"
#include "frontend/session/game_session.h"
#include "session_fakes.h"

namespace {

using namespace session_fakes;

struct CountingSound : SessionSound {
    int Submits = 0, Plays = 0, Stops = 0;
    bool Playing = false;
    SoundCreated Create() override { return {true, nullptr}; }
    void Play() override {
        ++Plays;
        Playing = true;
    }
    void Stop() override {
        ++Stops;
        Playing = false;
    }
    const char* Submit(std::span<const uint8_t>) override {
        ++Submits;
        return nullptr;
    }
    void Release() override {}
    // The player's stream, or with Stream false its looping buffer.
    bool Stream = true;
    bool Streams() const override { return Stream; }
};

// The player's end of the simulated network, as the session's opener hands it out.
class Endpoint final : public Transport {
public:
    explicit Endpoint(FakeTransport& inner) : Inner(inner) {}
    bool Send(const NetAddress& to, std::span<const uint8_t> bytes) override { return Inner.Send(to, bytes); }
    std::optional<std::size_t> Receive(std::span<uint8_t> buffer, NetAddress& from) override {
        return Inner.Receive(buffer, from);
    }
    std::string Describe(const NetAddress& address) const override { return Inner.Describe(address); }

private:
    FakeTransport& Inner;
};

// The other player: a NetplaySession of its own with its own machine, ticked at every dispatch
// of the player's event loop, the player's machine put back afterwards.
struct Peer {
    Peer(Transport& transport, const NetplayConfig& config)
        : Session(transport, config, Input, Surface.RowTable) {
        Console::TakeSnapshot(*Machine);
    }
    void Tick(uint64_t now, bool runFrame) {
        Console::TakeSnapshot(*Others);
        Console::RestoreSnapshot(*Machine);
        Session.Tick(now, runFrame);
        Console::TakeSnapshot(*Machine);
        Console::RestoreSnapshot(*Others);
    }
    HeadlessSurface Surface;
    PlayerInput Keys;
    LiveInput Input{Keys.Combined};
    NetplaySession Session;
    std::unique_ptr<ConsoleSnapshot> Machine = std::make_unique<ConsoleSnapshot>();
    std::unique_ptr<ConsoleSnapshot> Others = std::make_unique<ConsoleSnapshot>();
};

constexpr uint8_t PlayerNumber = 1, PeerNumber = 2;

class SessionNetplay : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        Events.Session = &Session;
        Session.OpenNetplay = [this](const NetplayRequest& request, NetAddress& peer, std::string&) {
            Request = request;
            peer = FakeNetwork::AddressOf(PeerNumber);
            return std::make_unique<Endpoint>(Network.Endpoint(PlayerNumber));
        };
    }

    static GameStart Game() {
        GameStart start;
        start.Directory = TENBROOK_CARTRIDGE_DIR;
        start.FileName = "game.bin";
        start.Caption = "game.bin";
        start.Path = TENBROOK_CARTRIDGE_DIR "/game.bin";
        return start;
    }
    // The peer's session, made at the first dispatch (the cartridge is loaded then).
    NetplayConfig PeerConfig(NetplayRole role) const {
        NetplayConfig config;
        config.Role = role;
        config.Peer = FakeNetwork::AddressOf(PlayerNumber);
        config.CartridgeName = "game.bin";
        return config;
    }
    // The player's netplay clock as its session counts it: the fake clock, from one second.
    uint64_t Now() const {
        return 1'000'000 + static_cast<uint64_t>(
                               std::chrono::duration_cast<std::chrono::microseconds>(Events.Clock - Epoch).count());
    }
    // Every dispatch: the peer made when missing, ticked (a frame each 16.7 ms), then step acts.
    void Drive(NetplayRole peerRole, std::function<void(int pass)> step) {
        Events.Script = [this, peerRole, step] {
            if (!Other) {
                Epoch = Events.Clock;
                Other = std::make_unique<Peer>(Network.Endpoint(PeerNumber), PeerConfig(peerRole));
            }
            if (!PeerGone) {
                const bool due = Now() >= PeerDue;
                Other->Tick(Now(), due && !PeerHeld);
                if (due) PeerDue = Now() + 16'700;
            }
            step(++Passes);
            if (Passes > 200'000) Session.RequestStop(); // a bound whatever happens
        };
    }
    bool Has(const std::string& note) const {
        return std::find(Windows.Notes.begin(), Windows.Notes.end(), note) != Windows.Notes.end();
    }

    FakeWindows Windows;
    FakeEvents Events;
    CountingSound Sound;
    FakePads Pads;
    FakeSettings Settings;
    PlayerInput Input;
    LiveInput Live{Input.Combined};
    GameSession Session{SessionPorts{Windows, Events, Sound, Pads, Settings}, Live};
    SimulatedClock NetTime;
    FakeNetwork Network{NetTime};
    std::unique_ptr<Peer> Other;
    NetplayRequest Request;
    PacingClock::time_point Epoch{};
    uint64_t PeerDue = 0;
    bool PeerHeld = false, PeerGone = false;
    int Passes = 0;
};

TEST_F(SessionNetplay, HostPlaysRefusesTimeControlsPausesBothAndEndsWhenThePeerEnds) {
    const GameStart game = Game();
    // This player plays the looping buffer, the peer the stream: how many samples a frame makes
    // steps the tone generators, and the two consoles must still agree at every comparison.
    Sound.Stream = false;
    NetplayRequest request;
    request.Port = 23600;
    int shownAtStart = -1;
    bool pausedThere = false, peerPausedNoted = false, refused = false;
    Drive(NetplayRole::Join, [&](int) {
        if (!Session.Netplaying() || Other->Session.Phase() != NetplayPhase::Running) return;
        if (shownAtStart < 0) shownAtStart = Sound.Submits;
        const int shown = Sound.Submits - shownAtStart;
        if (shown == 30 && !refused) { // the controls that would part the two consoles
            refused = true;
            Session.HoldRewind(true);
            Session.HoldRewind(false);
            Session.HoldFastForward(true);
            Session.LoadStateSlot();
            Session.SwitchKeyPressed(); // the host's switches are its own: no note
            EXPECT_FALSE(Session.Rewinding());
            EXPECT_FALSE(Session.FastForwarding());
            Session.TogglePause();
        } else if (Session.Paused() && !pausedThere && Other->Session.PausedByPeer()) {
            pausedThere = true; // the other side holds too
            Session.TogglePause();
        } else if (pausedThere && !peerPausedNoted && shown > 60) {
            Other->Session.SetPaused(true);
            PeerHeld = true;
            if (Has("Paused by the other player (lasting)")) {
                peerPausedNoted = true;
                Other->Session.SetPaused(false);
                PeerHeld = false;
            }
        } else if (peerPausedNoted && shown > 120) {
            Session.ReportTimerTimer(); // --report-fps adds the netplay's line
            Other->Session.End(Now());
        }
    });
    ASSERT_TRUE(Session.StartNetplay(&game, request));
    EXPECT_FALSE(Session.Running());
    EXPECT_FALSE(Session.Netplaying());
    EXPECT_EQ(Request.Role, NetplayRole::Host);
    EXPECT_TRUE(Has("Waiting for the other player on port 23600 (lasting)"));
    EXPECT_TRUE(Has("No rewind during netplay"));
    EXPECT_TRUE(Has("No fast-forward during netplay"));
    EXPECT_TRUE(Has("No state loads during netplay"));
    EXPECT_FALSE(Has("The console switches are the host's"));
    EXPECT_TRUE(Has("Paused (lasting)"));
    EXPECT_TRUE(peerPausedNoted);
    EXPECT_TRUE(Has("The other player ended the netplay game. (lasting)"));
    EXPECT_GT(Sound.Submits - shownAtStart, 120);
    ASSERT_EQ(Events.Reports.size(), 2u);
    EXPECT_EQ(Events.Reports[0].rfind("fps=", 0), 0u);
    EXPECT_EQ(Events.Reports[1].rfind("netplay sent_bytes=", 0), 0u) << Events.Reports[1];
    EXPECT_EQ(Windows.Closes, 1);
    EXPECT_TRUE(Windows.Messages.empty()) << Windows.Messages.front();
    EXPECT_FALSE(Sound.Playing);
}

TEST_F(SessionNetplay, JoinerSwitchKeysSayOnceThatTheyAreTheHostsAndEscapeEndsBoth) {
    const GameStart game = Game();
    NetplayRequest request;
    request.Role = NetplayRole::Join;
    request.Host = "127.0.0.1";
    int presses = 0;
    Drive(NetplayRole::Host, [&](int) {
        if (!Session.Netplaying() || Other->Session.Frame() < 20) return;
        if (presses < 3) {
            Session.SwitchKeyPressed();
            ++presses;
        } else {
            Session.RequestStop(); // Escape
        }
    });
    ASSERT_TRUE(Session.StartNetplay(&game, request));
    EXPECT_EQ(std::count(Windows.Notes.begin(), Windows.Notes.end(), "The console switches are the host's"), 1);
    EXPECT_TRUE(Has("Joining the other player... (lasting)"));
    EXPECT_EQ(Windows.Closes, 1);
    EXPECT_TRUE(Windows.Messages.empty());
    // The other side hears of it.
    for (int pass = 0; pass < 10 && Other->Session.Phase() != NetplayPhase::Ended; ++pass) Other->Tick(Now(), false);
    EXPECT_EQ(Other->Session.Ending(), NetplayEnding::PeerEnded);
}

TEST_F(SessionNetplay, AVanishedPeerEndsTheGameWithAMessageAndAWaitSaysSoAfterHalfASecond) {
    const GameStart game = Game();
    NetplayRequest request;
    Drive(NetplayRole::Join, [&](int) {
        if (Session.Netplaying() && Other->Session.Frame() > 30) PeerGone = true;
    });
    ASSERT_TRUE(Session.StartNetplay(&game, request));
    ASSERT_EQ(Windows.Messages.size(), 1u);
    EXPECT_EQ(Windows.Messages[0], "The connection to the other player was lost: no packet for 3 seconds.");
    EXPECT_TRUE(Has("Waiting for the other player... (lasting)"));
    EXPECT_EQ(Windows.Closes, 2); // before the message, which goes over the main window, and at the end
    EXPECT_FALSE(Session.Running());
}

TEST_F(SessionNetplay, AHostWaitingForAJoinerCancelsWithEscapeAndATransportThatFailsSaysWhy) {
    const GameStart game = Game();
    NetplayRequest request;
    request.Port = 40000;
    Events.Script = [this] {
        if (Events.Clock.time_since_epoch() > std::chrono::seconds(2)) Session.RequestStop();
    };
    ASSERT_TRUE(Session.StartNetplay(&game, request));
    EXPECT_TRUE(Has("Waiting for the other player on port 40000 (lasting)"));
    EXPECT_TRUE(Windows.Messages.empty());
    EXPECT_EQ(Windows.Closes, 1);
    EXPECT_EQ(Sound.Submits, 0); // no frame ran

    Session.OpenNetplay = [](const NetplayRequest&, NetAddress&, std::string& error) {
        error = "port 40000 is in use";
        return std::unique_ptr<Transport>();
    };
    ASSERT_TRUE(Session.StartNetplay(&game, request));
    EXPECT_EQ(Windows.Messages, std::vector<std::string>{"port 40000 is in use"});
    EXPECT_FALSE(Session.Running());
}

TEST_F(SessionNetplay, AHostOffersTheGameRunningAsItIsAndTheJoinerGoesOnFromThere) {
    const GameStart game = Game();
    NetplayRequest request;
    std::vector<uint8_t> offered;
    Events.Script = [&] {
        if (Sound.Submits < 90 || Session.Netplaying() || !offered.empty()) return;
        // 90 frames played alone: File > Netplay > Host Game... offers this very machine.
        offered.resize(StateFormat::Size);
        Console::SaveStateTo(std::span<uint8_t, StateFormat::Size>(offered.data(), StateFormat::Size));
        ASSERT_TRUE(Session.StartNetplay(nullptr, request));
        Drive(NetplayRole::Join, [&](int) {
            if (Other->Session.Frame() >= 30) Session.RequestStop();
        });
    };
    ASSERT_TRUE(Session.StartGame(game));
    ASSERT_TRUE(Other);
    EXPECT_TRUE(Other->Session.FromRunningGame());
    EXPECT_EQ(Other->Session.StartState(), offered);
    EXPECT_EQ(Session.RunStarts(), 1u); // the same run went on, not a new one from the reset machine
    EXPECT_TRUE(Windows.Messages.empty());
}

// --record in a netplay game: the player's recording, replayed alone, ends on the machine the
// player's console had at the game's last confirmed frame.
class SessionNetplayRecord : public SessionNetplay {
protected:
    void SetUp() override {
        SessionNetplay::SetUp();
        Dir = std::filesystem::temp_directory_path() / ("tenbrook-netplay-record-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        Session.RecordFile = (Dir / "game.rec").string();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
    }
    // From frame `from` on the other side runs ahead unpaced, then this side pauses both: once
    // every frame this side ran is confirmed (the other's inputs of them arrived), the machine's
    // RAM then is kept and the game ends here (Escape).
    void PauseKeepAndEnd(uint32_t from) {
        const NetplaySession* net = Session.Netplay();
        if (!net || net->Frame() < from || !Kept.empty()) return;
        if (!Session.Paused()) {
            PeerDue = 0;
            if (Other->Session.Frame() <= net->Frame() + 1) return;
            Session.TogglePause();
        }
        if (!Other->Session.PausedByPeer() || net->ConfirmedFrame() != net->Frame()) return;
        KeptFrame = net->Frame();
        Kept.assign(Console::Ram().begin(), Console::Ram().end());
        Session.RequestStop();
    }
    // The recording written, run from the reset console (or the state beside it) as a replay runs it.
    std::vector<uint8_t> ReplayedRam(Recording& recording) {
        std::string error;
        EXPECT_TRUE(LoadRecordingFile(Dir / "game.rec", recording, error)) << error;
        EXPECT_EQ(recording.Cartridge, LoadedCartridge().Hash);
        EXPECT_TRUE(Console::LoadFile(TENBROOK_CARTRIDGE_DIR "/game.bin").Loaded());
        Console::StartRun();
        const std::filesystem::path beside = Dir / (std::string("game.rec") + RecordingStartSuffix);
        if (std::filesystem::exists(beside)) {
            std::vector<uint8_t> file;
            EXPECT_TRUE(ReadStateFile(beside, file, error)) << error;
            EXPECT_EQ(RestoreStateFile(file, LoadedCartridge()), StateRefusal::None);
        }
        ReplayInput replay{recording};
        replay.StartRun();
        FrameStep step;
        step.Start(FrameSamples::Stream); // the player's sound here is the stream
        HeadlessSurface surface;
        for (uint32_t frame = 1; frame <= recording.Frames; ++frame) step.Run(replay, surface.RowTable);
        return {Console::Ram().begin(), Console::Ram().end()};
    }

    std::filesystem::path Dir;
    std::vector<uint8_t> Kept;
    uint32_t KeptFrame = 0;
};

TEST_F(SessionNetplayRecord, AJoinersRecordingHoldsBothPlayersAndReplaysToTheLastConfirmedFrame) {
    const GameStart game = Game();
    NetplayRequest request;
    request.Role = NetplayRole::Join;
    request.Host = "127.0.0.1";
    Drive(NetplayRole::Host, [&](int) {
        const NetplaySession* net = Session.Netplay();
        if (!net) return;
        // Each player moves its own basket: the host's left joystick, this joiner's arrows the
        // right one.
        if (net->Frame() == 20) Input.Keys.ApplyKeyDown(VirtualKey::Left);
        if (Other->Session.Frame() == 40) Other->Keys.Keys.ApplyKeyDown(VirtualKey::Right);
        PauseKeepAndEnd(90);
    });
    std::ofstream(Dir / "game.rec.state") << "left by an earlier recording";
    ASSERT_TRUE(Session.StartNetplay(&game, request));
    ASSERT_FALSE(Kept.empty());
    EXPECT_TRUE(Windows.Messages.empty()) << Windows.Messages.front();
    // The game began from the reset console: the state an earlier recording left is gone.
    EXPECT_FALSE(std::filesystem::exists(Dir / "game.rec.state"));
    Recording recording;
    EXPECT_EQ(ReplayedRam(recording), Kept);
    ASSERT_EQ(recording.Frames, KeptFrame);
    const ConsoleInputs last = recording.InputsOf(recording.Frames);
    EXPECT_EQ(last.Swcha & 0x80, 0); // the host's joystick 0 right
    EXPECT_EQ(last.Swcha & 0x04, 0); // the joiner's, on joystick 1, left
}

TEST_F(SessionNetplayRecord, AGameOfferedUnderWayIsRecordedFromItsStartWithTheStateBeside) {
    const GameStart game = Game();
    NetplayRequest request;
    Events.Script = [&] {
        if (Sound.Submits < 90 || Session.Netplaying() || Other) return;
        // 90 frames played alone, and recorded, before File > Netplay > Host Game... offers them.
        ASSERT_TRUE(Session.StartNetplay(nullptr, request));
        Drive(NetplayRole::Join, [&](int) {
            if (Session.Netplay() && Session.Netplay()->Frame() == 10) Input.Keys.ApplyKeyDown(VirtualKey::Left);
            PauseKeepAndEnd(60);
        });
    };
    ASSERT_TRUE(Session.StartGame(game));
    ASSERT_FALSE(Kept.empty());
    EXPECT_TRUE(Windows.Messages.empty()) << Windows.Messages.front();
    ASSERT_TRUE(std::filesystem::exists(Dir / "game.rec.state"));
    Recording recording;
    EXPECT_EQ(ReplayedRam(recording), Kept);
    EXPECT_EQ(recording.Frames, KeptFrame); // the frames played alone are not in it
}

TEST(NetplayRules, LastingNotes) {
    struct Case {
        NetplayView View;
        const char* Note;
    };
    using enum NetplayPhase;
    const Case cases[] = {
        {{NetplayRole::Host, Connecting, 23600}, "Waiting for the other player on port 23600"},
        {{NetplayRole::Host, Transfer, 23600}, "Joining the other player..."},
        {{NetplayRole::Join, Connecting, 0}, "Joining the other player..."},
        {{NetplayRole::Join, Running, 0, true, true}, "Paused"},
        {{NetplayRole::Join, Running, 0, false, true}, "Paused by the other player"},
        {{NetplayRole::Host, Running, 0, false, false, 1'000'000, 1'499'999}, ""},
        {{NetplayRole::Host, Running, 0, false, false, 1'000'000, 1'500'000}, "Waiting for the other player..."},
        {{NetplayRole::Host, Ended, 0, true, true}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NetplayLastingNote(c.View), c.Note);
    EXPECT_TRUE(IsSwitchKey(DefaultKeys, VirtualKey::F1));
    EXPECT_TRUE(IsSwitchKey(DefaultKeys, VirtualKey::F5));
    EXPECT_FALSE(IsSwitchKey(DefaultKeys, VirtualKey::Left));
    EXPECT_TRUE(IsSwitchKey(WithKey(DefaultKeys, ResetButton, 'Q'), 'Q'));
    EXPECT_FALSE(IsSwitchKey(WithKey(DefaultKeys, ResetButton, 'Q'), VirtualKey::F1));
}

} // namespace

namespace {

TEST(PlayerCommandLine, NetplaySwitches) {
    using Net = PlayerOptions::Netplay;
    struct Case {
        std::vector<const char*> Args;
        PlayerCommand Command;
        Net Role = Net::None;
        const char* Host = "";
        uint16_t Port = 0;
        int Delay = -1;
        const char* Cartridge = "";
    };
    const Case cases[] = {
        {{"tenbrook", "--host", "game.bin"}, PlayerCommand::Run, Net::Host, "", 0, -1, "game.bin"},
        {{"tenbrook", "--host", "4000", "game.bin"}, PlayerCommand::Run, Net::Host, "", 4000, -1, "game.bin"},
        {{"tenbrook", "game.bin", "--host", "--input-delay", "3"}, PlayerCommand::Run, Net::Host, "", 0, 3, "game.bin"},
        {{"tenbrook", "--join", "example.org", "game.bin"}, PlayerCommand::Run, Net::Join, "example.org", 23600, -1,
         "game.bin"},
        {{"tenbrook", "--join", "10.0.0.2:4000", "--input-delay", "0", "g.bin"}, PlayerCommand::Run, Net::Join,
         "10.0.0.2", 4000, 0, "g.bin"},
        {{"tenbrook", "--join", "[::1]:4001", "g.bin"}, PlayerCommand::Run, Net::Join, "::1", 4001, -1, "g.bin"},
        {{"tenbrook", "--join", "::1", "g.bin"}, PlayerCommand::Run, Net::Join, "::1", 23600, -1, "g.bin"},
        {{"tenbrook", "--host", "0", "game.bin"}, PlayerCommand::Usage},
        {{"tenbrook", "--host", "65536", "game.bin"}, PlayerCommand::Usage},
        {{"tenbrook", "--host"}, PlayerCommand::Usage},               // no cartridge
        {{"tenbrook", "--join", "h:99999", "g.bin"}, PlayerCommand::Usage},
        {{"tenbrook", "--join", "h:0", "g.bin"}, PlayerCommand::Usage},
        {{"tenbrook", "--join", ":4000", "g.bin"}, PlayerCommand::Usage},
        {{"tenbrook", "--join"}, PlayerCommand::Usage},
        {{"tenbrook", "--input-delay", "5", "g.bin"}, PlayerCommand::Usage},
        {{"tenbrook", "--input-delay", "-1", "g.bin"}, PlayerCommand::Usage},
        {{"tenbrook", "--input-delay"}, PlayerCommand::Usage},
        {{"tenbrook", "--host", "--record", "r.txt", "g.bin"}, PlayerCommand::Run, Net::Host, "", 0, -1, "g.bin"},
        {{"tenbrook", "--join", "h", "--replay", "r.txt", "g.bin"}, PlayerCommand::Usage},
        {{"tenbrook", "--input-delay", "2", "g.bin"}, PlayerCommand::Run, Net::None, "", 0, 2, "g.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.Args.begin(), c.Args.end())));
        PlayerOptions options;
        std::string error;
        ASSERT_EQ(ParsePlayerOptions(static_cast<int>(c.Args.size()), c.Args.data(), options, error), c.Command);
        EXPECT_EQ(error.empty(), c.Command != PlayerCommand::Usage);
        if (c.Command == PlayerCommand::Usage) continue;
        EXPECT_EQ(options.Net, c.Role);
        EXPECT_EQ(options.NetHost, c.Host);
        EXPECT_EQ(options.NetPort, c.Port);
        EXPECT_EQ(options.InputDelay, c.Delay);
        EXPECT_EQ(options.Cartridge, c.Cartridge);
    }
}

} // namespace
