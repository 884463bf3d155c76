// The player's own keys in the game's window, beside the console's: Pause and F6 pause, F9 mutes,
// F11 and Alt+Enter toggle full screen, F12 saves a screenshot, F7/F8/F10/Shift+F10 save, load
// and choose state slots, Backspace and Tab held rewind and fast-forward. None of them is a
// console key.
#pragma once

#include "frontend/input/key_repeat.h"

class QKeyEvent;
class TForm2;

// True when the key is one of the player's own and was acted on (or was an auto-repeat of one);
// a held action takes the release too. stroke: the event as the window's KeyRepeatRule classed it.
bool HandlePlayerKey(TForm2& window, const QKeyEvent& event, KeyStroke stroke);
