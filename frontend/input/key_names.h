// Names of the console's inputs (from their table) and of the keys, for the keyboard dialog and
// its settings. Toolkit-free.
#pragma once

#include "frontend/input/key_map.h"

// "Left joystick (player 0) left", ..., as the keyboard dialog lists them.
const char* ConsoleInputName(ConsoleInput input);
// Name of the input's settings entry: "Player0Left", ...
const char* ConsoleInputSettingsName(ConsoleInput input);
// "Left arrow", "Space", "W", "F1", ...; "?" for a code without a name.
const char* KeyName(int virtualKey);
// Whether virtualKey is one of the keys named above (the keys the windows can report).
bool HasKeyName(int virtualKey);
