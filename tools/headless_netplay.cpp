#include "tools/headless_netplay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "frontend/input/input_source.h"
#include "frontend/input/key_map.h"
#include "frontend/netplay/fake_transport.h"
#include "frontend/netplay/netplay_recording.h"
#include "frontend/netplay/netplay_session.h"
#include "frontend/netplay/udp_transport.h"
#include "frontend/session/frame_pacing.h"

namespace {

using Steady = std::chrono::steady_clock;

// Lingering after both sides confirmed the last frame, so that the other side hears it too.
constexpr uint64_t LingerMicros = 300'000;
// A game that confirms no frame for this long (the other side paused, or stuck) ends.
constexpr uint64_t StallMicros = 10'000'000;

class SteadyClock final : public NetClock {
public:
    uint64_t Micros() const override {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch()).count());
    }
};

void Say(const std::string& message) {
    std::fprintf(stderr, "tenbrook-headless: %s\n", message.c_str());
    std::fflush(stderr);
}

// The key script: a key of frame F changes this side's input of frame F, as in a local run.
class ScriptInput final : public InputSource {
public:
    explicit ScriptInput(const std::vector<KeyEvent>& keys) : Keys(keys), Next(Keys.cbegin()) {}
    ConsoleInputs InputsFor(uint32_t frame) override {
        for (; Next != Keys.cend() && Next->Frame <= frame; ++Next)
            Next->Down ? Input.Keys.ApplyKeyDown(Next->VirtualKey) : Input.Keys.ApplyKeyUp(Next->VirtualKey);
        return Input.Combined.Current();
    }

private:
    const std::vector<KeyEvent>& Keys;
    std::vector<KeyEvent>::const_iterator Next;
    PlayerInput Input;
};

// The confirmed frames: their inputs to the recording, their sound to the WAV file.
class OutputSink final : public ConfirmedFrameSink {
public:
    OutputSink(HeadlessOutputs& outputs) : Outputs(outputs) {
        if (Recording* made = outputs.RecordingToMake()) Record.emplace(*made);
    }
    void Confirmed(uint32_t frame, const ConsoleInputs& inputs, std::span<const uint8_t> samples) override {
        if (Record) Record->Confirmed(frame, inputs, samples);
        if (Written && !Outputs.AddSound(samples, frame)) Written = false;
    }
    bool Written = true;

private:
    HeadlessOutputs& Outputs;
    std::optional<RecordingSink> Record;
};

std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

} // namespace

NetplayRunReport RunNetplay(const HeadlessOptions& options, HeadlessOutputs& outputs, HeadlessSurface& surface) {
    NetplayRunReport report;
    report.Status = 1;
    std::string error;
    NetplayConfig config;
    std::unique_ptr<UdpTransport> socket;
    if (options.NetHost) {
        config.Role = NetplayRole::Host;
        socket = UdpTransport::Listen(options.NetBind, options.NetPort, error);
    } else {
        config.Role = NetplayRole::Join;
        socket = UdpTransport::Connect(options.NetJoin, options.NetPort, config.Peer, error);
    }
    if (!socket) {
        Say(error);
        return report;
    }
    SteadyClock clock;
    FaultyTransport faulty(*socket, clock, options.NetFaults);
    Transport& transport = options.NetFaults.Any() ? static_cast<Transport&>(faulty) : *socket;
    config.InputDelay = options.InputDelay;
    config.CartridgeName = BaseName(options.Cartridge);
    config.FromRunningGame = !options.LoadStateFile.empty();
    config.LastFrame = options.Frames;

    ScriptInput keys(options.Keys);
    OutputSink sink(outputs);
    NetplaySession session(transport, config, keys, surface.RowTable, &sink);
    if (options.NetHost)
        Say("waiting for the other player on port " + std::to_string(socket->LocalPort()));
    else
        Say("joining " + transport.Describe(config.Peer));

    const uint64_t begin = clock.Micros();
    uint64_t due = begin, lastProgress = begin, doneSince = 0, runStart = 0;
    uint32_t confirmedSeen = 0;
    // Each pass either runs a frame or waits up to a millisecond on the socket: the count of
    // passes is bounded by the frames and the time bounds (the connect time, the lost rule, the
    // stall rule and the linger).
    for (;;) {
        const uint64_t now = clock.Micros();
        const bool frameDue = !options.PaceConsole || now >= due;
        const NetplayTick tick = session.Tick(now, frameDue && session.Frame() < options.Frames);
        if (session.Phase() == NetplayPhase::Ended) {
            // The last packets (a refusal, an end) leave after the link's delay, within a second.
            for (int i = 0; i < 1000 && faulty.Holding() > 0; ++i) {
                socket->WaitReadable(1);
                faulty.Pump();
            }
            Say(session.EndMessage());
            return report;
        }
        if (!sink.Written) {
            report.Status = 3;
            return report;
        }
        if (session.Phase() == NetplayPhase::Running && runStart == 0) {
            runStart = now;
            Say("the netplay game starts with " + transport.Describe(session.PeerAddress()) + ", input delay " +
                std::to_string(session.InputDelay()));
        }
        if (tick.Ran) {
            report.LastStatus = tick.Frame.Status;
            report.Lines = tick.Frame.Lines;
            if (options.PaceConsole) {
                const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(FrameDuration(tick.Frame.Lines));
                due = std::max(due, now - 3 * static_cast<uint64_t>(duration.count())) +
                      static_cast<uint64_t>(static_cast<double>(duration.count()) * session.PaceFactor());
            }
        }
        if (session.ConfirmedFrame() != confirmedSeen) {
            confirmedSeen = session.ConfirmedFrame();
            lastProgress = now;
        }
        const bool bothDone = session.ConfirmedFrame() >= options.Frames && session.PeerConfirmedFrame() >= options.Frames;
        if (bothDone && doneSince == 0) doneSince = now;
        if (doneSince != 0 && now - doneSince >= LingerMicros) break;
        if (doneSince == 0 && session.Phase() == NetplayPhase::Running && now - lastProgress >= StallMicros) {
            Say("the netplay game confirmed no frame for 10 seconds");
            return report;
        }
        // Until the next frame is due or a packet arrives (at most the keepalive's period).
        if (!tick.Ran) {
            const uint64_t until = options.PaceConsole && due > now ? (due - now + 999) / 1000 : 1;
            socket->WaitReadable(static_cast<int>(std::clamp<uint64_t>(until, 1, options.PaceConsole ? 16 : 5)));
        }
    }
    // The game's time, from its start to both sides' last confirmed frame (the linger left out).
    report.Seconds = std::max(static_cast<double>(doneSince - (runStart ? runStart : begin)) / 1e6, 1e-9);
    const NetplayStats& stats = session.Stats();
    report.FramesRerun = stats.FramesRerun;
    report.DeepestRollback = stats.DeepestRollback;
    report.FramesWaited = stats.FramesWaited;
    outputs.SetRecordingStart(NetplayRecordingStart(session));
    std::fprintf(stderr, "tenbrook-headless: netplay sent %llu packets, %llu bytes in %.2f s; dropped %llu\n",
                 static_cast<unsigned long long>(stats.PacketsSent), static_cast<unsigned long long>(stats.BytesSent),
                 report.Seconds, static_cast<unsigned long long>(stats.DroppedTotal()));
    report.Status = 0;
    return report;
}
