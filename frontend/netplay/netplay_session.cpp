/*
 * Plays one side of a two-player game over datagrams, running ahead on a guess of the other
 * player's input and rerunning frames when the guess was wrong. Tick drives it: it receives
 * packets, then either repeats the handshake or runs a frame, and checks the timeouts. In the
 * handshake the host sends its console state in chunks and the joiner restores it; StartGame then
 * sets both sides to frame zero. From there RunOne fills a ring of slots, HandleInput compares
 * them with the real inputs and calls Rollback, and Confirm passes settled frames to the sink and
 * hashes them for CompareHashes.
 */
#include "frontend/netplay/netplay_session.h"

#include <algorithm>
#include <random>

#include "tenbrook/fnv1a.h"

namespace {

constexpr uint64_t HandshakeResendMicros = 100'000;
constexpr uint64_t KeepAliveMicros = 20'000;
constexpr int MostReceivesPerTick = 256;
// Nothing is repeated once the session has ended, so the last packets go out several times in case
// some are lost.
constexpr int RefuseCopies = 4;
constexpr int EndingCopies = 4;
constexpr PlayerFrameInput Released{};

// Never returns zero, because Receive uses zero as the expected session while the host has no peer
// yet.
uint32_t NewSession() {
    std::random_device device;
    uint32_t session = 0;
    for (int attempt = 0; attempt < 8 && session == 0; ++attempt) session = device();
    return session ? session : 0x7E11B00Cu;
}

std::string Seconds(uint64_t micros) {
    // Rounds to the nearest second: 1,499,999 gives 1 and 1,500,000 gives 2.
    const uint64_t whole = (micros + 500'000) / 1'000'000;
    return std::to_string(whole) + (whole == 1 ? " second" : " seconds");
}

} // namespace

// What is kept of one recent frame, found at frame % RingFrames. Rollback goes back to Before and
// Position, Confirm hands on Used and Samples, and HandleInput checks RemoteUsed, so a slot must
// last until its frame is confirmed.
struct NetplaySession::Slot {
    ConsoleSnapshot Before;          // the machine before the frame
    FrameStep::Position Position;    // the frame step before it
    ConsoleInputs Used;              // what the frame ran with
    PlayerFrameInput RemoteUsed;     // the remote part of it, known or predicted
    std::array<uint8_t, 2 * Console::SamplesPerFrame> Samples{};
    std::size_t SampleBytes = 0;
};

uint64_t NetplayStats::DroppedTotal() const {
    uint64_t total = DroppedStale + DroppedOtherAddress;
    for (uint64_t count : Dropped) total += count;
    return total;
}

// Each side plays with its own player 0 controls. The directions move from the high four bits to
// the low four and the fire button stays in bit 7: Swcha 0xBF with Inpt4 0x80 gives 0x8B.
PlayerFrameInput HostPart(const ConsoleInputs& local) {
    return {static_cast<uint8_t>((local.Swcha >> 4) | (local.Inpt4 & 0x80)), local.Swchb};
}

// The joiner's console switches are replaced by released ones, as only the host's reach the game.
PlayerFrameInput JoinerPart(const ConsoleInputs& local) {
    return {static_cast<uint8_t>((local.Swcha >> 4) | (local.Inpt4 & 0x80)), Released.Switches};
}

// Host 0x8B and joiner 0x8F give Swcha 0xBF, with both fire bits set. The order of the arguments
// decides who is player 0, so both sides must pass the host first.
ConsoleInputs CombinedInputs(const PlayerFrameInput& host, const PlayerFrameInput& joiner) {
    ConsoleInputs inputs;
    inputs.Swcha = static_cast<uint8_t>((host.Stick & 0x0F) << 4 | (joiner.Stick & 0x0F));
    inputs.Swchb = host.Switches;
    inputs.Inpt4 = static_cast<uint8_t>(host.Stick & 0x80);
    inputs.Inpt5 = static_cast<uint8_t>(joiner.Stick & 0x80);
    return inputs;
}

std::string DifferMessage(uint32_t frame) {
    return "The two consoles differ from frame " + std::to_string(frame) + ": the netplay game ends";
}

NetplaySession::NetplaySession(Transport& transport, const NetplayConfig& config, InputSource& local,
                               uint8_t* const* rowTable, ConfirmedFrameSink* sink)
    : Net(transport), Config(config), Local(local), Rows(rowTable), Sink(sink), Ring(RingFrames) {
    Config.InputDelay = std::min(Config.InputDelay, NetPacket::MostInputDelay);
    // The interval is a divisor in Confirm and CompareHashes, so it must not be zero.
    Config.HashInterval = std::max<uint32_t>(Config.HashInterval, 1);
    Cartridge = Sha256Of(Console::CartridgeImage());
    StateBytes.resize(StateFormat::Size);
    Out.reserve(NetPacket::MostBytes);
    // One byte more than the largest packet, so that an oversized datagram cut to the buffer still
    // shows as too long.
    In.resize(NetPacket::MostBytes + 1);
    // The joiner knows its peer and picks the session number; the host learns both from the Hello
    // it accepts.
    if (Config.Role == NetplayRole::Join) {
        Peer = Config.Peer;
        Session = NewSession();
    }
}

// Defined here because Slot, which the ring holds, is a complete type only in this file.
NetplaySession::~NetplaySession() = default;

// The time must not run backwards between calls, since the waits are unsigned differences. With
// runFrame false the packets, resends and timeouts are still handled.
NetplayTick NetplaySession::Tick(uint64_t now, bool runFrame) {
    if (!Begun) {
        Begun = true;
        PhaseStart = LastHeard = now;
        LastSent = 0;
    }
    // Comes before the check for the end, so a transport that holds datagrams back can still send
    // the last ones afterwards.
    Net.Pump();
    NetplayTick tick;
    if (CurrentPhase == NetplayPhase::Ended) return tick;
    // Before the frame, so that it runs on the newest inputs and after any rollback they cause.
    Receive(now);
    if (CurrentPhase == NetplayPhase::Connecting || CurrentPhase == NetplayPhase::Transfer) {
        SendHandshake(now);
        CheckTimeouts(now);
        return tick;
    }
    if (CurrentPhase != NetplayPhase::Running) return tick;
    const uint32_t present = Step.Frames();
    const bool atEnd = Config.LastFrame != 0 && present >= Config.LastFrame;
    if (runFrame && !atEnd && !LocalPaused && !PeerPaused) {
        if (CanRunNext()) {
            const uint32_t frame = present + 1;
            // The input read now is for a later frame, which gives it time to reach the other
            // side: with a delay of 3, frame 10 reads the input of frame 13.
            const uint32_t inputFrame = frame + Delay;
            const ConsoleInputs mine = Local.InputsFor(inputFrame);
            LocalInputs[inputFrame % InputFrames] = Config.Role == NetplayRole::Host ? HostPart(mine) : JoinerPart(mine);
            LocalKnown = inputFrame;
            tick.Frame = RunOne(frame, true);
            tick.Ran = true;
            tick.FrameNumber = frame;
            // Changed holds this frame's rows and those of frames rerun since the last one shown,
            // so a row altered by a rollback is drawn again too.
            Shown = Changed;
            Changed.fill(0);
            tick.Frame.ChangedRows = Shown;
            WaitStart = 0;
            Confirm();
            SendInput(now);
        } else {
            tick.Waiting = true;
            if (WaitStart == 0) WaitStart = now;
            // A wait can last many ticks but counts once for each frame held up.
            if (WaitedFrame != present + 1) {
                WaitedFrame = present + 1;
                ++Counters.FramesWaited;
            }
        }
    }
    // A paused or waiting side keeps sending, which repeats its unacknowledged inputs and keeps
    // the peer from timing out.
    if (CurrentPhase == NetplayPhase::Running && now - LastSent >= KeepAliveMicros) SendInput(now);
    CheckTimeouts(now);
    return tick;
}

void NetplaySession::End(uint64_t now) {
    if (CurrentPhase == NetplayPhase::Ended) return;
    if (CurrentPhase == NetplayPhase::Running) {
        // Set before the sends, as SendInput takes the ending flag from it.
        EndingSent = true;
        for (int copy = 0; copy < EndingCopies; ++copy) SendInput(now);
    }
    Finish(NetplayEnding::LocalEnded, "The netplay game ended.");
}

void NetplaySession::Finish(NetplayEnding ending, std::string message) {
    // The first ending stands; later ones change neither the reason nor the message.
    if (CurrentPhase == NetplayPhase::Ended) return;
    CurrentPhase = NetplayPhase::Ended;
    HowEnded = ending;
    Message = std::move(message);
}

void NetplaySession::CheckTimeouts(uint64_t now) {
    if (CurrentPhase == NetplayPhase::Ended) return;
    const bool peerKnown = CurrentPhase != NetplayPhase::Connecting;
    if (!peerKnown) {
        // A limit of zero waits for a player without end. Once a peer is known, the time since its
        // last accepted packet counts instead.
        if (Config.ConnectMicros != 0 && now - PhaseStart >= Config.ConnectMicros)
            Finish(NetplayEnding::NoPeer, "No other player came within " + Seconds(Config.ConnectMicros) + ".");
        return;
    }
    if (now - LastHeard >= Config.LostAfterMicros)
        Finish(NetplayEnding::ConnectionLost,
               "The connection to the other player was lost: no packet for " + Seconds(Config.LostAfterMicros) + ".");
}

// --- Receiving -------------------------------------------------------------------------------

void NetplaySession::Receive(uint64_t now) {
    // The bound keeps a flood of packets from holding up the frame; the rest wait for the next
    // tick.
    for (int count = 0; count < MostReceivesPerTick && CurrentPhase != NetplayPhase::Ended; ++count) {
        NetAddress from;
        const std::optional<std::size_t> size = Net.Receive(In, from);
        if (!size) break;
        ++Counters.PacketsReceived;
        Counters.BytesReceived += *size;
        const bool peerFixed = Config.Role == NetplayRole::Join || CurrentPhase != NetplayPhase::Connecting;
        if (peerFixed && !(from == Peer)) {
            ++Counters.DroppedOtherAddress;
            continue;
        }
        PacketExpectation expect;
        expect.Session = peerFixed ? Session : 0;
        expect.AckHighest = LocalKnown;
        // The peer runs at most MostRollback frames past the inputs it has of ours and reads its
        // own up to the input delay ahead, so a sound packet names no frame beyond this.
        expect.Highest = LocalKnown + MostRollback + NetPacket::MostInputDelay + 2;
        Packet packet;
        const PacketFault fault = ReadPacket(std::span<const uint8_t>(In).first(*size), expect, packet);
        if (fault != PacketFault::None) {
            ++Counters.Dropped[static_cast<std::size_t>(fault)];
            continue;
        }
        Handle(packet, from, now);
    }
}

void NetplaySession::Handle(const Packet& packet, const NetAddress& from, uint64_t now) {
    const bool host = Config.Role == NetplayRole::Host;
    // A packet that is used returns from its case; one that breaks out is counted as stale at the
    // end.
    switch (packet.Type) {
    case PacketType::Hello:
        if (host) return HandleHello(packet, from, now);
        break;
    case PacketType::Refuse:
        if (!host && CurrentPhase == NetplayPhase::Connecting) {
            LastHeard = now;
            const RefusePayload& refuse = packet.Refuse;
            Finish(NetplayEnding::Refused,
                   refuse.Reason == RefuseReason::OtherCartridge
                       ? "The host runs another cartridge (" + refuse.HostCartridgeName +
                             "): both players need the same cartridge image."
                       : std::string("The host runs another version of the netplay: both players need the same."));
            return;
        }
        break;
    case PacketType::StateChunk:
        if (!host) return HandleChunk(packet, now);
        break;
    case PacketType::StateAck:
        if (host && CurrentPhase != NetplayPhase::Connecting) {
            LastHeard = now;
            ChunksAcked |= packet.AckedChunks;
            const uint32_t count = static_cast<uint32_t>((Start.size() + NetPacket::ChunkBytes - 1) / NetPacket::ChunkBytes);
            // One bit per chunk: 9 chunks give 0x1FF. A shift by 32 would be undefined, so a full
            // mask is set directly.
            const uint32_t all = count >= 32 ? UINT32_MAX : (1u << count) - 1;
            if (CurrentPhase == NetplayPhase::Transfer && (ChunksAcked & all) == all) StartGame(now);
            return;
        }
        break;
    case PacketType::Input:
        if (CurrentPhase == NetplayPhase::Transfer && host) StartGame(now); // the joiner has it all
        if (CurrentPhase == NetplayPhase::Running) return HandleInput(packet.Input, now);
        break;
    }
    ++Counters.DroppedStale; // sound, but not for this side or this phase
}

void NetplaySession::HandleHello(const Packet& packet, const NetAddress& from, uint64_t now) {
    if (CurrentPhase != NetplayPhase::Connecting) {
        // The joiner has not had the state yet: the chunks again.
        if (CurrentPhase == NetplayPhase::Transfer) {
            LastHeard = now;
            ChunksAcked = 0;
            LastSent = 0;
        } else {
            ++Counters.DroppedStale;
        }
        return;
    }
    const HelloPayload& hello = packet.Hello;
    if (hello.Version != NetPacket::NetplayVersion || hello.Cartridge != Cartridge) {
        const bool otherVersion = hello.Version != NetPacket::NetplayVersion;
        RefusePayload refuse{otherVersion ? RefuseReason::OtherVersion : RefuseReason::OtherCartridge, Config.CartridgeName};
        // Answers under the number from the Hello, since the session has not taken it over yet.
        WriteRefuse(Out, packet.Session, refuse);
        for (int copy = 0; copy < RefuseCopies; ++copy) {
            Net.Send(from, Out);
            ++Counters.PacketsSent;
            Counters.BytesSent += Out.size();
        }
        Finish(NetplayEnding::Refused, otherVersion ? "A player with another version of the netplay was refused."
                                                    : "A player with another cartridge was refused.");
        return;
    }
    Peer = from;
    Session = packet.Session;
    Delay = Config.InputDelay;
    StartedFromRunningGame = Config.FromRunningGame;
    // The host never restores this state itself: it plays on from its live console. Nothing else
    // may change the console between here and StartGame, or the two sides start apart.
    Start = Console::SaveState();
    StartHash = Fnv1a64(Start);
    ChunksAcked = 0;
    CurrentPhase = NetplayPhase::Transfer;
    LastHeard = now;
    LastSent = 0; // the chunks go at once
}

void NetplaySession::HandleChunk(const Packet& packet, uint64_t now) {
    const StateChunkPayload& chunk = packet.Chunk;
    LastHeard = now;
    if (CurrentPhase == NetplayPhase::Running) { // our last ack was lost
        WriteStateAck(Out, Session, UINT32_MAX);
        SendBytes();
        return;
    }
    // The first chunk fixes the size, hash and delay of the transfer, and later chunks must agree
    // with it. Chunks may come in any order or twice, as each is copied to its own place.
    if (CurrentPhase == NetplayPhase::Connecting) {
        CurrentPhase = NetplayPhase::Transfer;
        Start.assign(chunk.StateSize, 0);
        StartHash = chunk.StateHash;
        ChunksAcked = 0;
        Delay = chunk.InputDelay;
        StartedFromRunningGame = chunk.FromRunningGame;
    }
    if (chunk.StateSize != Start.size() || chunk.StateHash != StartHash || chunk.InputDelay != Delay) {
        ++Counters.Dropped[static_cast<std::size_t>(PacketFault::BadField)];
        return;
    }
    std::copy(chunk.Bytes.begin(), chunk.Bytes.end(),
              Start.begin() + static_cast<std::ptrdiff_t>(std::size_t{chunk.Index} * NetPacket::ChunkBytes));
    ChunksAcked |= 1u << chunk.Index;
    const uint32_t all = chunk.Count >= 32 ? UINT32_MAX : (1u << chunk.Count) - 1;
    if (ChunksAcked == all) {
        if (Fnv1a64(Start) != StartHash) { // pieces of two transfers: start again
            ++Counters.Dropped[static_cast<std::size_t>(PacketFault::BadChecksum)];
            ChunksAcked = 0;
        } else if (!Console::RestoreState(Start)) {
            Finish(NetplayEnding::Refused, "The host's console state does not fit this cartridge.");
            return;
        }
    }
    WriteStateAck(Out, Session, ChunksAcked);
    SendBytes();
    if (ChunksAcked == all) StartGame(now);
}

void NetplaySession::HandleInput(const InputPayload& input, uint64_t now) {
    // A late or repeated packet can be dropped whole, because newer ones carry every input not yet
    // acknowledged, as far as they fit.
    if (input.Sequence <= PeerSequence) {
        ++Counters.DroppedStale;
        return;
    }
    PeerSequence = input.Sequence;
    LastHeard = now;
    PeerAck = std::max(PeerAck, input.Ack);
    PeerFrame = std::max(PeerFrame, input.Frame);
    PeerConfirmed = std::max(PeerConfirmed, input.Confirmed);
    PeerPaused = (input.Flags & InputFlagPaused) != 0;
    if (input.Flags & InputFlagDiffer) {
        Finish(NetplayEnding::Differ, DifferMessage(input.HashFrame));
        return;
    }
    if (input.Flags & InputFlagEnding) {
        Finish(NetplayEnding::PeerEnded, "The other player ended the netplay game.");
        return;
    }
    if (input.HashFrame > PeerHashFrame) {
        PeerHashFrame = input.HashFrame;
        PeerHash = input.Hash;
    }
    // The lead: half the difference of what each side sees of the other, so the latency cancels.
    const double ownLead = static_cast<double>(Step.Frames()) - static_cast<double>(PeerFrame);
    // Say we are at frame 12, the peer at 10, and packets take 3 frames. We see 12 - 7 = 5, the
    // peer sees 9 - 10 + 2 = 1 once its own frame is counted the same way, and (5 - 1) / 2 is the
    // true lead of 2.
    LeadAverage = 0.9 * LeadAverage + 0.1 * (ownLead - input.Lead) / 2;
    // Slows down above a lead of 1 and returns to full speed only below 0.5; between them the pace
    // stays, so it does not flicker.
    Pace = LeadAverage > 1.0 ? 1.0 + MostPaceSlowdown : LeadAverage < 0.5 ? 1.0 : Pace;

    const uint32_t before = RemoteKnown;
    for (uint32_t i = 0; i < input.InputCount; ++i) {
        const uint32_t frame = input.FirstInput + i;
        // Inputs are taken without gaps: with 10 known, a packet of 8 to 13 adds 11, 12 and 13,
        // while one starting at 13 adds nothing.
        if (frame != RemoteKnown + 1) continue; // known already, or after a gap
        RemoteInputs[frame % InputFrames] = input.Inputs[i];
        RemoteKnown = frame;
    }
    if (RemoteKnown > before) {
        LastRemote = RemoteInputs[RemoteKnown % InputFrames];
        const uint32_t present = Step.Frames();
        // Only frames already run can have used a wrong guess. The first wrong one is enough, as
        // Rollback reruns all after it. If none is wrong, the newest input equals the old guess,
        // so the frames beyond it stand as well.
        for (uint32_t frame = before + 1; frame <= std::min(RemoteKnown, present); ++frame) {
            if (Ring[frame % RingFrames].RemoteUsed != RemoteInputs[frame % InputFrames]) {
                Rollback(frame);
                break;
            }
        }
        // After the rollback, so that the slots hold the corrected inputs and samples.
        Confirm();
    }
    CompareHashes();
}

// --- Sending ---------------------------------------------------------------------------------

void NetplaySession::SendBytes() {
    Net.Send(Peer, Out);
    ++Counters.PacketsSent;
    Counters.BytesSent += Out.size();
}

void NetplaySession::SendHandshake(uint64_t now) {
    // A LastSent of zero means send at once, which is how other methods ask for it.
    if (LastSent != 0 && now - LastSent < HandshakeResendMicros) return;
    const bool host = Config.Role == NetplayRole::Host;
    if (!host && CurrentPhase == NetplayPhase::Connecting) {
        WriteHello(Out, Session, HelloPayload{NetPacket::NetplayVersion, Cartridge});
        SendBytes();
    } else if (!host && CurrentPhase == NetplayPhase::Transfer) {
        WriteStateAck(Out, Session, ChunksAcked);
        SendBytes();
    } else if (host && CurrentPhase == NetplayPhase::Transfer) {
        const auto count = static_cast<uint16_t>((Start.size() + NetPacket::ChunkBytes - 1) / NetPacket::ChunkBytes);
        for (uint16_t index = 0; index < count; ++index) {
            // Only chunks not yet acknowledged go again.
            if (ChunksAcked & (1u << index)) continue;
            const std::size_t offset = std::size_t{index} * NetPacket::ChunkBytes;
            StateChunkPayload chunk{Delay, StartedFromRunningGame, index, count, static_cast<uint32_t>(Start.size()), StartHash,
                                    std::span<const uint8_t>(Start).subspan(offset, std::min(NetPacket::ChunkBytes, Start.size() - offset))};
            WriteStateChunk(Out, Session, chunk);
            SendBytes();
        }
    } else {
        // A host without a joiner stays silent.
        return;
    }
    LastSent = now;
}

void NetplaySession::SendInput(uint64_t now) {
    InputPayload input;
    input.Sequence = ++SendSequence;
    input.Ack = RemoteKnown;
    input.Frame = Step.Frames();
    input.Confirmed = Confirmed;
    const int64_t lead = static_cast<int64_t>(Step.Frames()) - static_cast<int64_t>(PeerFrame);
    // The lead travels in one signed byte, so a larger one is held at its limits.
    input.Lead = static_cast<int8_t>(std::clamp<int64_t>(lead, INT8_MIN, INT8_MAX));
    input.Flags = static_cast<uint8_t>((LocalPaused ? InputFlagPaused : 0) | (EndingSent ? InputFlagEnding : 0) |
                                       (DifferFrame ? InputFlagDiffer : 0));
    // When the consoles differ, this carries the frame where they do, which the peer puts into its
    // message.
    input.HashFrame = DifferFrame ? DifferFrame : OwnHashFrame;
    input.Hash = OwnHash;
    // Sends everything the peer has not acknowledged, so a lost packet needs no request: with 15
    // known and 11 acknowledged, inputs 12 to 15 go out.
    input.FirstInput = PeerAck + 1;
    const uint32_t count = LocalKnown > PeerAck ? std::min<uint32_t>(LocalKnown - PeerAck, NetPacket::MostInputs) : 0;
    input.InputCount = static_cast<uint8_t>(count);
    for (uint32_t i = 0; i < count; ++i) input.Inputs[i] = LocalInputs[(PeerAck + 1 + i) % InputFrames];
    WriteInput(Out, Session, input);
    SendBytes();
    LastSent = now;
}

// --- The game --------------------------------------------------------------------------------

void NetplaySession::StartGame(uint64_t now) {
    CurrentPhase = NetplayPhase::Running;
    LastHeard = now;
    // How many samples a frame makes steps the tone generators, so both sides must make the same:
    // a netplay frame makes the stream's, whatever sound either side plays.
    Step.Start(FrameSamples::Stream);
    // Frames 1 to D run on the inputs each side has now.
    for (uint32_t frame = 1; frame <= Delay; ++frame) {
        const ConsoleInputs mine = Local.InputsFor(frame);
        LocalInputs[frame % InputFrames] = Config.Role == NetplayRole::Host ? HostPart(mine) : JoinerPart(mine);
    }
    // With a delay of 3, inputs 1 to 3 are in place and the first frame run reads input 4.
    LocalKnown = Delay;
    RemoteKnown = PeerAck = Confirmed = PeerConfirmed = PeerFrame = 0;
    LastRemote = Released;
    LastSent = 0;
}

// Limits how far the game runs on guesses, and so how many frames a rollback has to rerun.
bool NetplaySession::CanRunNext() const { return Step.Frames() + 1 <= RemoteKnown + MostRollback; }

ConsoleInputs NetplaySession::InputsOf(uint32_t frame) const {
    const PlayerFrameInput mine = LocalInputs[frame % InputFrames];
    // An input not yet known is guessed to be the last one received.
    const PlayerFrameInput theirs = frame <= RemoteKnown ? RemoteInputs[frame % InputFrames] : LastRemote;
    return Config.Role == NetplayRole::Host ? CombinedInputs(mine, theirs) : CombinedInputs(theirs, mine);
}

ConsoleFrame NetplaySession::RunOne(uint32_t frame, bool /*shown*/) {
    Slot& slot = Ring[frame % RingFrames];
    // Must be taken before the step runs, since it is what Rollback returns to.
    Console::TakeSnapshot(slot.Before);
    slot.Position = Step.Mark();
    slot.RemoteUsed = frame <= RemoteKnown ? RemoteInputs[frame % InputFrames] : LastRemote;
    const ConsoleFrame output = Step.Run(Game, Rows);
    slot.Used = Step.LastInputs();
    slot.SampleBytes = std::min(output.Samples.size(), slot.Samples.size());
    std::copy_n(output.Samples.begin(), slot.SampleBytes, slot.Samples.begin());
    GatherRows(output);
    return output;
}

void NetplaySession::GatherRows(const ConsoleFrame& frame) {
    const std::size_t rows = std::min(frame.ChangedRows.size(), Changed.size());
    for (std::size_t row = 0; row < rows; ++row) Changed[row] |= frame.ChangedRows[row];
}

void NetplaySession::Rollback(uint32_t firstWrong) {
    const uint32_t present = Step.Frames();
    const Slot& slot = Ring[firstWrong % RingFrames];
    // The console and the frame step go back together; otherwise the frame count would not match
    // the machine.
    Console::RestoreSnapshot(slot.Before);
    Step.Resume(slot.Position);
    // Silent: the frames' samples are made and kept for the confirmed sound, not played.
    for (uint32_t frame = firstWrong; frame <= present; ++frame) RunOne(frame, false);
    // With frame 20 the present and 17 the first wrong one, 4 frames are rerun.
    const uint32_t depth = present - firstWrong + 1;
    ++Counters.Rollbacks;
    Counters.FramesRerun += depth;
    Counters.DeepestRollback = std::max(Counters.DeepestRollback, depth);
}

void NetplaySession::Confirm() {
    // A frame is settled once it has run and the remote input for it is known. The loop starts
    // after the last settled frame, so the sink gets each frame once and in order.
    const uint32_t now = std::min(RemoteKnown, Step.Frames());
    for (uint32_t frame = Confirmed + 1; frame <= now; ++frame) {
        const Slot& slot = Ring[frame % RingFrames];
        if (Sink) Sink->Confirmed(frame, slot.Used, std::span<const uint8_t>(slot.Samples).first(slot.SampleBytes));
        if (frame % Config.HashInterval == 0) {
            const uint64_t hash = HashAfter(frame);
            OwnHashFrame = frame;
            OwnHash = hash;
            // The frame number is kept with the hash, so that an entry reused for a later frame is
            // not taken for the older one.
            OwnHashes[(frame / Config.HashInterval) % OwnHashes.size()] = {frame, hash};
            if (Sink) Sink->StateHashed(frame, hash);
        }
    }
    Confirmed = std::max(Confirmed, now);
}

uint64_t NetplaySession::HashAfter(uint32_t frame) {
    const std::span<uint8_t, StateFormat::Size> bytes(StateBytes.data(), StateFormat::Size);
    if (frame == Step.Frames()) {
        Console::SaveStateTo(bytes);
        return Fnv1a64(StateBytes);
    }
    // The machine after the frame is the one kept before the next.
    Console::TakeSnapshot(Scratch);
    Console::RestoreSnapshot(Ring[(frame + 1) % RingFrames].Before);
    Console::SaveStateTo(bytes);
    Console::RestoreSnapshot(Scratch);
    return Fnv1a64(StateBytes);
}

void NetplaySession::CompareHashes() {
    if (PeerHashFrame == 0 || CurrentPhase != NetplayPhase::Running) return;
    const auto& own = OwnHashes[(PeerHashFrame / Config.HashInterval) % OwnHashes.size()];
    // A frame not yet hashed here, or already overwritten, gives no verdict; the check runs again
    // with later input packets.
    if (own.first == PeerHashFrame && own.second != PeerHash) {
        // The other side is told, in case it has not compared this frame yet.
        DifferFrame = PeerHashFrame;
        // Passing LastSent leaves the send time as it was. The copies must go before Finish, after
        // which no more are sent.
        for (int copy = 0; copy < EndingCopies; ++copy) SendInput(LastSent);
        Finish(NetplayEnding::Differ, DifferMessage(PeerHashFrame));
    }
}
