// Gamepads through SDL2's game-controller API: the first pad connected drives the left joystick
// (player 0), the second the right one (player 1), or the other way round while the players are
// swapped. D-pad or left stick for the directions, A or B for fire, Start holds Reset, Back
// holds Select. Pads may come and go during a run; one that goes releases all it held.
#pragma once

struct PlayerInput;

// Starts SDL's game-controller subsystem (no video). False when SDL cannot; the player then
// simply has no pads.
bool InitGamepads();
// Once per frame of a run: takes SDL's queued connections and removals and hands every pad's
// state to the pad sources of input (after its player swap). Does nothing before InitGamepads. Not called while no game runs, so
// an idle player costs no CPU for pads (SDL queues what happens meanwhile). While no pad is
// connected it only asks whether SDL has queued one, and lets SDL look for one plugged in every
// half second (30 frames).
void PollGamepads(PlayerInput& input);
// Closes the pads and stops the subsystem; their holds in input are released.
void QuitGamepads(PlayerInput& input);
// Pads that drive a joystick now (0 to 2).
int GamepadsInUse();

