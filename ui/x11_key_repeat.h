// X's detectable auto-repeat on the program's connection to the server: a key held then sends
// presses only, with no release before each repeat, so a held key is seen as held whatever the
// load and whatever the window manager (or none).
#pragma once

// True when the server keeps it on for this program; false off X11 or where XKB lacks it (the
// game's window then tells a repeat by its events' times, see frontend/input/key_repeat.h).
bool UseDetectableAutoRepeat();
