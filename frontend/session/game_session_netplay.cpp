// The game session's netplay: a run whose frames come from a NetplaySession, paced on the
// console's time line times the session's pace factor, with the rules of netplay_rules.h.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "frontend/netplay/udp_transport.h"
#include "frontend/session/game_session.h"

namespace {

// The netplay's clock starts at one second, so that its zero still means "never".
constexpr uint64_t NetClockStart = 1'000'000;
// Between two passes of the loop while no frame is due soon: the network is read this often.
constexpr uint64_t IdlePassMicros = 5'000;

uint64_t ToMicros(std::chrono::nanoseconds duration) {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(duration).count());
}

} // namespace

std::unique_ptr<Transport> OpenUdpNetplay(const NetplayRequest& request, NetAddress& peer, std::string& error) {
    if (request.Role == NetplayRole::Host) return UdpTransport::Listen("", request.Port, error);
    return UdpTransport::Connect(request.Host, request.Port, peer, error);
}

bool GameSession::StartNetplay(const GameStart* start, const NetplayRequest& request) {
    if (Net) return false; // one netplay game at a time
    if (!start) { // the host offers the game running now, as it is
        if (request.Role != NetplayRole::Host || ActiveRuns == 0) return false;
        NetplayFromRunningGame = true;
        PendingNetplay = request;
        return true;
    }
    if (!LoadGame(*start)) return false;
    NetplayFromRunningGame = false;
    PendingNetplay = request;
    RunGame(); // a run going on takes the new game over, and then plays it over the network
    return true;
}

uint64_t GameSession::NetplayMicros() {
    return NetClockStart + ToMicros(Ports.Events.Now() - NetEpoch);
}

void GameSession::SwitchKeyPressed() {
    if (Net && NetRequest.Role == NetplayRole::Join && SwitchNote.Pressed()) Display.Note(JoinerSwitchesNote);
}

void GameSession::ReportTimerTimer() {
    Display.ReportTimerTimer();
    if (Net) ReportNetplay();
}

// With --report-fps during a netplay game: what the last second cost, and the deepest rollback.
void GameSession::ReportNetplay() {
    const NetplayStats& stats = Net->Stats();
    char line[160];
    std::snprintf(line, sizeof line, "netplay sent_bytes=%llu rerun=%llu max_rollback=%u waits=%llu dropped=%llu",
                  static_cast<unsigned long long>(stats.BytesSent - ReportedBytesSent),
                  static_cast<unsigned long long>(stats.FramesRerun - ReportedRerun), stats.DeepestRollback,
                  static_cast<unsigned long long>(stats.FramesWaited),
                  static_cast<unsigned long long>(stats.DroppedTotal()));
    ReportedBytesSent = stats.BytesSent;
    ReportedRerun = stats.FramesRerun;
    Ports.Events.Report(line);
}

void GameSession::ShowNetplayNote(uint64_t now) {
    if (!Net) return;
    const NetplayView view{NetRequest.Role, Net->Phase(),     NetRequest.Port,    PausedFlag,
                           Net->PausedByPeer(), Net->WaitingSince(), now};
    std::string note = NetplayLastingNote(view);
    if (note == NetNote) return;
    NetNote = std::move(note);
    Display.Note(NetNote, true);
}

void GameSession::ShowNetplayFrame(const ConsoleFrame& frame) {
    NoteChangedRows(frame);
    Display.CountFrames(1);
    LastStatus = frame.Status;
    Ports.Windows.StretchRows(ChangedRows);
    ChangedRows.fill(0);
    Ports.Windows.RepaintChanged();
    ShowIfAny(Ports.Sound.Submit(frame.Samples));
    Ports.Pads.Poll();
}

void GameSession::RunNetplayGame() {
    NetRequest = *std::exchange(PendingNetplay, std::nullopt);
    NetplayConfig config;
    config.Role = NetRequest.Role;
    config.InputDelay = NetRequest.InputDelay;
    config.CartridgeName = CartridgeFileName;
    config.FromRunningGame = NetplayFromRunningGame;
    // A host waits for its joiner until it gives up (Escape, the menu); a joiner tries for a while.
    config.ConnectMicros = NetRequest.Role == NetplayRole::Host ? 0 : DefaultConnectMicros;
    std::string error;
    NetLink = OpenNetplay(NetRequest, config.Peer, error);
    if (!NetLink) {
        Ports.Sound.Stop();
        Ports.Windows.ShowMessage(error.c_str());
        StopFlag = 1;
        return;
    }
    Ports.Sound.Stop(); // silent until the game runs
    Time.ReleaseHolds();
    PausedFlag = false;
    NetEpoch = Ports.Events.Now();
    NetRecord.reset();
    if (Recording* recording = Time.StartNetplayRecording()) NetRecord.emplace(*recording);
    ConfirmedFrameSink* const sink = NetRecord ? &*NetRecord : nullptr;
    Net = std::make_unique<NetplaySession>(*NetLink, config, Live, Ports.Windows.RowTable(), sink);
    NetNote.clear();
    SwitchNote.Reset();
    ReportedBytesSent = ReportedRerun = 0;
    ShowCaption();
    ShowNetplayNote(NetplayMicros());

    uint64_t due = 0;
    bool halted = true; // no frame runs (the sound is stopped)
    // Each pass reads the network, maybe runs a frame, and waits for the next event or the
    // timer's tick: at most IdlePassMicros, less when a frame is due sooner.
    for (;;) {
        uint64_t now = NetplayMicros();
        if (StopFlag != 0 || TakeoverPending) break;
        Net->SetPaused(PausedFlag);
        const NetplayTick tick = Net->Tick(now, now >= due && !PausedFlag);
        if (Net->Phase() == NetplayPhase::Ended) {
            if (NetRequest.Role == NetplayRole::Host && Net->Ending() == NetplayEnding::Refused &&
                Net->Frame() == 0) {
                // A joiner with another cartridge or version was sent away: say so, and wait on.
                Display.Note(Net->EndMessage());
                Net = std::make_unique<NetplaySession>(*NetLink, config, Live, Ports.Windows.RowTable(), sink);
                NetNote.clear();
                ReportedBytesSent = ReportedRerun = 0;
                continue;
            }
            break;
        }
        if (tick.Ran) {
            ShowNetplayFrame(tick.Frame);
            const uint64_t duration = static_cast<uint64_t>(
                static_cast<double>(ToMicros(FrameDuration(tick.Frame.Lines))) * Net->PaceFactor());
            // Behind by more than three frames (a stall, a modal box): the time line starts again.
            due = std::max(due, now > 3 * duration ? now - 3 * duration : 0) + duration;
        }
        const bool nowHalted = PausedFlag || Net->PausedByPeer() || Net->Phase() != NetplayPhase::Running ||
                               tick.Waiting;
        if (nowHalted != halted) {
            halted = nowHalted;
            if (halted)
                Ports.Sound.Stop();
            else
                PlayIfAudible();
        }
        ShowNetplayNote(now);
        Ports.Events.ProcessEvents();
        now = NetplayMicros();
        const uint64_t wait = halted ? IdlePassMicros : due > now ? std::min(due - now, IdlePassMicros) : 0;
        if (wait > 0 && StopFlag == 0 && !TakeoverPending) {
            Ports.Events.StartTimer1(std::chrono::milliseconds((wait + 999) / 1000), true);
            Ports.Events.WaitForEvents();
        }
    }
    FinishNetplay(NetplayMicros());
}

// The other player is told when this side ends; a game the other side ended, or that was lost,
// says so before the run ends here too.
void GameSession::FinishNetplay(uint64_t now) {
    Ports.Sound.Stop();
    if (Net->Phase() != NetplayPhase::Ended) {
        Net->End(now);
    } else if (Net->Ending() == NetplayEnding::PeerEnded) {
        Display.Note(Net->EndMessage(), true);
        // The picture stays with the note a moment; Escape or another game ends the wait early.
        const uint64_t until = now + PeerEndedLingerMicros;
        while (StopFlag == 0 && !TakeoverPending && NetplayMicros() < until) {
            Ports.Events.StartTimer1(std::chrono::milliseconds(IdlePassMicros / 1000), true);
            Ports.Events.WaitForEvents();
        }
    } else if (Net->Ending() != NetplayEnding::LocalEnded) {
        Ports.Windows.Close(); // the game is over: the message goes over the main window
        Ports.Windows.ShowMessage(Net->EndMessage().c_str());
    }
    // The recording is written as the run ends, as a local one is.
    if (NetRecord) Time.SetRecordingStart(NetplayRecordingStart(*Net));
    Net.reset();
    NetRecord.reset();
    NetLink.reset();
    NetNote.clear();
    Display.Note("", true);
    PausedFlag = false;
    Ports.Events.StopTimer1();
    LastStatus = StatusGoOn;
    if (!TakeoverPending) StopFlag = 1; // the run ends with the netplay game
}
