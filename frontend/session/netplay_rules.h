// What changes in the player while a game is played over the network, apart from any toolkit:
// the controls each side keeps or loses, the notes over the picture, and which lasting note
// shows while a side waits. The session asks these rules; the windows only forward keys.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/input/key_map.h"
#include "frontend/netplay/netplay_session.h"

// The controls a netplay game does not allow: both consoles must run the same frames, so one
// side cannot go back in time, jump to a state or run ahead of the other.
enum class NetplayRefused : uint8_t { Rewind, LoadState, FastForward };
const char* NetplayRefusedNote(NetplayRefused control);

inline constexpr char PeerPausedNote[] = "Paused by the other player";
inline constexpr char PeerWaitNote[] = "Waiting for the other player...";
inline constexpr char JoinerSwitchesNote[] = "The console switches are the host's";
inline constexpr char JoiningNote[] = "Joining the other player...";
// A side that waits this long for the other player says so.
inline constexpr uint64_t PeerWaitNoteAfterMicros = 500'000;
// The other player ended the game: its note stays this long over the picture before the game
// ends here too.
inline constexpr uint64_t PeerEndedLingerMicros = 2'000'000;

// "Waiting for the other player on port 23600"
std::string HostWaitingNote(uint16_t port);

// Whether the key is one of the console's panel switches (F1-F5 unless changed) in these keys.
bool IsSwitchKey(const KeyAssignment& keys, int virtualKey);

// What a side shows as its lasting note: the host waiting for a joiner, the joiner connecting,
// a pause of either side, a wait for the other player of more than half a second; empty for none.
struct NetplayView {
    NetplayRole Role = NetplayRole::Host;
    NetplayPhase Phase = NetplayPhase::Connecting;
    uint16_t Port = 0;          // the host's
    bool PausedHere = false;
    bool PausedThere = false;
    uint64_t WaitingSince = 0;  // 0: no frame waits
    uint64_t Now = 0;
};
std::string NetplayLastingNote(const NetplayView& view);

// The joiner's switch keys do nothing; the first press of a game says so.
class SwitchNoteOnce {
public:
    // True when this press is to show JoinerSwitchesNote.
    bool Pressed() { return !Shown && (Shown = true); }
    void Reset() { Shown = false; }

private:
    bool Shown = false;
};
