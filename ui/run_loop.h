// The Qt pump around the game session: the session's windows, events, timers, pads and settings
// done with Qt and SDL. The session (frontend/game_session.h) holds the run's rules.
#pragma once

#include "frontend/input/key_map.h"
#include "frontend/session/game_session.h"
#include "frontend/options/player_options.h"

// The sound output of the sessions started from now on (the stream unless told otherwise).
void UseSoundMode(SoundMode mode);
// --stereo: the stream of the sessions started from now on keeps the two channels apart.
void UseStereoSound(bool stereo);
// The player's one session; the first call makes it.
GameSession& Session();
// A fresh session in place of the old one (its settings read anew).
GameSession& StartSession();
// The player's keyboard, mouse and pads: what the game's window and the pads drive and the
// session's runs read.
PlayerInput& Input();
