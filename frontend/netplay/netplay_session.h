// One side of a two-player game over the network, peer to peer: the handshake, the transfer of
// the host's state to the joiner, then the game with rollback. Toolkit-free; the caller gives the
// transport, the clock's time at each call and the surface the pictures go into.
//
// How a caller drives it (the headless runner and the player do the same):
//   1. Load the cartridge (both sides the same image), the host with its game as it is now.
//   2. Make a NetplaySession with the transport, the role and the local InputSource (the local
//      player's keys and pads as that machine combines them: the joiner's player-0 keys and first
//      pad move the right joystick in the game, the joiner's switches are not used).
//   3. Call Tick(now) whenever a frame is due (on the console's time line times PaceFactor(), or
//      as fast as possible) and often in between while Waiting(), Phase() is Connecting or
//      Transfer, or the game is paused: every Tick reads what has arrived and sends what is due,
//      and a Tick that runs a frame returns it with Ran set. Its samples are the frame's sound;
//      its ChangedRows cover every row the Tick changed, rollbacks included.
//   4. Until Phase() is Ended: then EndMessage() says why (refused, lost, ended by the other
//      player, the consoles differ) and Ending() how.
// The session owns the console while it lives: the host's machine is saved when a joiner is
// accepted, the joiner's replaced by that state, and from then on only Tick runs frames, restores
// and saves the machine. A caller therefore refuses rewind, state loads and fast-forward during
// netplay; a state save (Console::SaveState between Ticks) is harmless. SetPaused pauses both
// sides (PausedByPeer on the other), End ends both; WaitingSince tells how long a due frame has
// waited for the other player (a note after half a second).
//
// Phases: Connecting (the joiner says Hello every 100 ms, the host waits for one), Transfer (the
// host sends its state in chunks, the joiner acknowledges them; resent every 100 ms until all are
// acknowledged), Running. A host keeps the first joiner whose Hello it accepts and hears no other
// address; a joiner hears the host's address only.
//
// The game: before running frame F each side takes its local input for frame F + D (D, the
// host's input delay, 0-4; frames 1 to D get the input each side has at the start) and sends, in
// every packet, all its inputs the other side has not acknowledged. A frame whose remote input is
// not known runs on the last remote input known; when the true input arrives and differs, the
// machine as it was before the first wrong frame comes back and every frame up to the present runs
// again in the same Tick, without sound (their samples are made, so the generators step as they
// did). A side never runs more than MostRollback frames past the last remote input it holds:
// further on it waits, and counts the frames that waited. Every HashInterval confirmed frames the
// two sides compare a hash of the machine after that frame; a difference ends the game.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tenbrook/console.h"
#include "tenbrook/console_state.h"
#include "frontend/files/recording.h"
#include "frontend/files/sha256.h"
#include "frontend/input/input_source.h"
#include "frontend/netplay/packet.h"
#include "frontend/netplay/transport.h"
#include "frontend/session/frame_step.h"

enum class NetplayRole : uint8_t { Host, Join };
enum class NetplayPhase : uint8_t { Connecting, Transfer, Running, Ended };

// How a netplay game ended.
enum class NetplayEnding : uint8_t {
    None,
    Refused,         // joiner: the host refused us; host: it refused the joiner
    NoPeer,          // no other player within the connect time
    ConnectionLost,  // no packet for LostAfterMicros
    PeerEnded,       // the other player ended the game
    LocalEnded,      // End() was called
    Differ,          // the two consoles' states differ
};

inline constexpr uint32_t MostRollback = 12;     // frames, 200 ms
inline constexpr uint64_t DefaultLostAfterMicros = 3'000'000;
inline constexpr uint64_t DefaultConnectMicros = 10'000'000;
inline constexpr uint32_t DefaultHashInterval = 60;
inline constexpr double MostPaceSlowdown = 0.02;

struct NetplayConfig {
    NetplayRole Role = NetplayRole::Host;
    NetAddress Peer;              // the joiner's host
    uint8_t InputDelay = 1;       // the host's, for both sides (0 to 4)
    std::string CartridgeName;    // the host's file name, told to a joiner with another image
    bool FromRunningGame = false; // the host's game is under way (a recording gets its state beside)
    uint32_t HashInterval = DefaultHashInterval;
    uint64_t ConnectMicros = DefaultConnectMicros; // 0: wait for the other player until ended
    uint64_t LostAfterMicros = DefaultLostAfterMicros;
    uint32_t LastFrame = 0;       // no frame past it runs (0: no end), for a run of N frames
};

// What becomes final: each frame once both players' inputs of it are known and it has run with
// them, in frame order; the hash of the machine after every HashInterval-th such frame.
class ConfirmedFrameSink {
public:
    virtual ~ConfirmedFrameSink() = default;
    virtual void Confirmed(uint32_t frame, const ConsoleInputs& inputs, std::span<const uint8_t> samples) = 0;
    virtual void StateHashed(uint32_t /*frame*/, uint64_t /*hash*/) {}
};

struct NetplayStats {
    uint64_t FramesRerun = 0;      // frames run again by rollbacks
    uint64_t Rollbacks = 0;        // rollbacks
    uint32_t DeepestRollback = 0;  // frames
    uint64_t FramesWaited = 0;     // frames that could not run when due (the peer too far behind)
    uint64_t PacketsSent = 0, BytesSent = 0;
    uint64_t PacketsReceived = 0, BytesReceived = 0;
    std::array<uint64_t, static_cast<std::size_t>(PacketFault::Count)> Dropped{}; // by fault
    uint64_t DroppedStale = 0;     // well-formed but older than one already read (reordered, replayed)
    uint64_t DroppedOtherAddress = 0;
    uint64_t DroppedTotal() const;
};

struct NetplayTick {
    bool Ran = false;        // a new frame ran: show it and give its samples to the sound
    uint32_t FrameNumber = 0;
    ConsoleFrame Frame;      // when Ran; ChangedRows gather every row this Tick changed
    bool Waiting = false;    // a frame is due but the other player is too far behind
};

// The host's input bits in the game: its left joystick, fire button and the switches; the
// joiner's: its player-0 joystick and fire button, which become the right joystick's.
PlayerFrameInput HostPart(const ConsoleInputs& local);
PlayerFrameInput JoinerPart(const ConsoleInputs& local);
ConsoleInputs CombinedInputs(const PlayerFrameInput& host, const PlayerFrameInput& joiner);

// The messages the caller shows.
std::string DifferMessage(uint32_t frame); // "The two consoles differ from frame N: the netplay game ends"

class NetplaySession {
public:
    // rowTable: the surface's rows, as Console::RunFramePicture takes them. The cartridge must be
    // loaded; the host's machine is the game as it is now.
    NetplaySession(Transport& transport, const NetplayConfig& config, InputSource& local, uint8_t* const* rowTable,
                   ConfirmedFrameSink* sink = nullptr);
    ~NetplaySession();
    NetplaySession(const NetplaySession&) = delete;
    NetplaySession& operator=(const NetplaySession&) = delete;

    NetplayTick Tick(uint64_t nowMicros, bool runFrame = true);

    // Local pause: no frame runs on either side while either side pauses.
    void SetPaused(bool paused) { LocalPaused = paused; }
    bool PausedByPeer() const { return PeerPaused; }
    // Ends the game on both sides (the other side is told; if that is lost, it sees the connection
    // lost).
    void End(uint64_t nowMicros);

    NetplayPhase Phase() const { return CurrentPhase; }
    NetplayEnding Ending() const { return HowEnded; }
    const std::string& EndMessage() const { return Message; }
    // The frame last run (0 before the first), the last frame both sides' inputs of are known and
    // run with, and the other side's last such frame as it told us.
    uint32_t Frame() const { return Step.Frames(); }
    uint32_t ConfirmedFrame() const { return Confirmed; }
    uint32_t PeerConfirmedFrame() const { return PeerConfirmed; }
    // The game's input delay (the host's), once Running.
    uint8_t InputDelay() const { return Delay; }
    // The game began from the host's game under way (a recording's state goes beside it).
    bool FromRunningGame() const { return StartedFromRunningGame; }
    // The machine's state at the game's start, as Console::SaveState gives it (once Running).
    const std::vector<uint8_t>& StartState() const { return Start; }
    // The frame duration's factor for a side that paces itself: 1 to 1 + MostPaceSlowdown, above 1
    // while this side runs ahead of the other by more than a frame on average.
    double PaceFactor() const { return Pace; }
    // Since when a due frame waits for the other player (0: none waits).
    uint64_t WaitingSince() const { return WaitStart; }
    const NetplayStats& Stats() const { return Counters; }
    const NetAddress& PeerAddress() const { return Peer; }

private:
    struct Slot; // a frame of the rollback ring
    static constexpr uint32_t RingFrames = 32;
    static constexpr uint32_t InputFrames = 256;

    void Receive(uint64_t now);
    void Handle(const Packet& packet, const NetAddress& from, uint64_t now);
    void HandleHello(const Packet& packet, const NetAddress& from, uint64_t now);
    void HandleChunk(const Packet& packet, uint64_t now);
    void HandleInput(const InputPayload& input, uint64_t now);
    void SendHandshake(uint64_t now);
    void SendInput(uint64_t now);
    void SendBytes();
    void StartGame(uint64_t now);
    void Finish(NetplayEnding ending, std::string message);
    void CheckTimeouts(uint64_t now);

    ConsoleInputs InputsOf(uint32_t frame) const;
    ConsoleFrame RunOne(uint32_t frame, bool shown);
    void Rollback(uint32_t firstWrong);
    void Confirm();
    uint64_t HashAfter(uint32_t frame);
    void CompareHashes();
    bool CanRunNext() const;
    void GatherRows(const ConsoleFrame& frame);

    // Feeds FrameStep the game's inputs of each frame.
    class GameInput final : public InputSource {
    public:
        explicit GameInput(const NetplaySession& session) : Session(session) {}
        ConsoleInputs InputsFor(uint32_t frame) override { return Session.InputsOf(frame); }

    private:
        const NetplaySession& Session;
    };

    Transport& Net;
    NetplayConfig Config;
    InputSource& Local;
    uint8_t* const* Rows;
    ConfirmedFrameSink* Sink;
    GameInput Game{*this};
    FrameStep Step;

    NetplayPhase CurrentPhase = NetplayPhase::Connecting;
    NetplayEnding HowEnded = NetplayEnding::None;
    std::string Message;
    NetAddress Peer;
    uint32_t Session = 0;
    uint8_t Delay = 1;
    bool StartedFromRunningGame = false;
    Sha256Digest Cartridge{};
    std::vector<uint8_t> Start;
    uint64_t StartHash = 0;
    uint32_t ChunksAcked = 0;
    uint64_t PhaseStart = 0, LastHeard = 0, LastSent = 0;
    bool Begun = false;

    // Inputs by frame, in rings: the local side's up to LocalKnown, the remote side's up to
    // RemoteKnown (without a gap).
    std::array<PlayerFrameInput, InputFrames> LocalInputs{}, RemoteInputs{};
    uint32_t LocalKnown = 0, RemoteKnown = 0, PeerAck = 0;
    PlayerFrameInput LastRemote{};
    uint32_t Confirmed = 0, PeerConfirmed = 0, PeerFrame = 0;
    uint32_t SendSequence = 0, PeerSequence = 0;
    bool LocalPaused = false, PeerPaused = false;

    std::vector<Slot> Ring;
    ConsoleSnapshot Scratch{};
    std::vector<uint8_t> StateBytes;
    std::array<uint8_t, Console::SurfaceHeight> Changed{}, Shown{};
    bool EndingSent = false;

    // Hashes: ours of recent checked frames, the other side's newest.
    std::array<std::pair<uint32_t, uint64_t>, 8> OwnHashes{};
    uint32_t OwnHashFrame = 0;
    uint64_t OwnHash = 0;
    uint32_t PeerHashFrame = 0;
    uint64_t PeerHash = 0;
    uint32_t DifferFrame = 0; // the frame found to differ, told to the other side

    // Pacing: this side's lead over the other, averaged over the packets read.
    double LeadAverage = 0;
    double Pace = 1.0;
    uint64_t WaitStart = 0;
    uint32_t WaitedFrame = 0;

    std::vector<uint8_t> Out;
    std::vector<uint8_t> In;
    NetplayStats Counters;
};
