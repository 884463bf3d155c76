#include "platform/sdl_gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "frontend/input/input_combiner.h"
#include "frontend/input/key_map.h"

namespace {

// A third of the stick's travel either way.
constexpr int StickDeadZone = 10923;

struct Pad {
    SDL_GameController* Controller;
    SDL_JoystickID Id;
    int Slot; // the pad source it drives, or NoSlot while two others do
};
constexpr int NoSlot = -1;

bool Ready = false;
std::vector<Pad> Pads; // in the order they were connected

// While no pad is connected, frames between two pumps of SDL's events. SDL finds a pad plugged in
// only while it pumps, and a pump (a look at every device driver's hot-plug state) costs more
// than all else a frame asks of the pads; a pad SDL has already queued is taken at once.
constexpr int FramesBetweenPlugChecks = 30; // half a second
int FramesToPlugCheck = 0;

void FillFreeSlots() {
    for (int slot = 0; slot < PadSourceCount; ++slot) {
        const bool taken = std::any_of(Pads.begin(), Pads.end(), [slot](const Pad& pad) { return pad.Slot == slot; });
        if (taken) continue;
        const auto waiting = std::find_if(Pads.begin(), Pads.end(), [](const Pad& pad) { return pad.Slot == NoSlot; });
        if (waiting != Pads.end()) waiting->Slot = slot;
    }
}

void Connect(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (std::any_of(Pads.begin(), Pads.end(), [id](const Pad& pad) { return pad.Id == id; })) {
        SDL_GameControllerClose(controller); // already open: drop the extra reference
        return;
    }
    Pads.push_back({controller, id, NoSlot});
    FillFreeSlots();
}

void Disconnect(SDL_JoystickID id) {
    const auto pad = std::find_if(Pads.begin(), Pads.end(), [id](const Pad& p) { return p.Id == id; });
    if (pad == Pads.end()) return;
    SDL_GameControllerClose(pad->Controller);
    Pads.erase(pad);
    FillFreeSlots();
}

InputMasks HeldBy(SDL_GameController* controller, int player) {
    const auto button = [controller](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(controller, b) != 0;
    };
    const int x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
    const struct {
        bool Held;
        ConsoleInput Input;
    } controls[] = {
        {button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -StickDeadZone, InputOfPlayer(player, Player0Left)},
        {button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > StickDeadZone, InputOfPlayer(player, Player0Right)},
        {button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -StickDeadZone, InputOfPlayer(player, Player0Up)},
        {button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y > StickDeadZone, InputOfPlayer(player, Player0Down)},
        {button(SDL_CONTROLLER_BUTTON_A) || button(SDL_CONTROLLER_BUTTON_B), InputOfPlayer(player, Player0Fire)},
        {button(SDL_CONTROLLER_BUTTON_START), ResetButton},
        {button(SDL_CONTROLLER_BUTTON_BACK), SelectButton},
    };
    InputMasks held{};
    for (const auto& control : controls)
        if (control.Held) AddHeldBits(held, control.Input);
    return held;
}

} // namespace

bool InitGamepads() {
    if (Ready) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    FramesToPlugCheck = 0; // the first poll pumps
    return Ready;
}

void PollGamepads(PlayerInput& input) {
    if (!Ready) return;
    if (Pads.empty()) { // nothing to read, and nothing held
        const bool queued = SDL_HasEvents(SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED) == SDL_TRUE;
        if (!queued && --FramesToPlugCheck > 0) return;
        FramesToPlugCheck = FramesBetweenPlugChecks;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_CONTROLLERDEVICEADDED) Connect(event.cdevice.which);
        else if (event.type == SDL_CONTROLLERDEVICEREMOVED) Disconnect(event.cdevice.which);
    }
    std::array<InputMasks, PadSourceCount> held{};
    for (const Pad& pad : Pads)
        if (pad.Slot != NoSlot)
            held[static_cast<std::size_t>(pad.Slot)] = HeldBy(pad.Controller, input.Keys.PlayerOfPad(pad.Slot));
    for (int slot = 0; slot < PadSourceCount; ++slot) input.Combined.SetPadHeld(slot, held[static_cast<std::size_t>(slot)]);
}

void QuitGamepads(PlayerInput& input) {
    if (!Ready) return;
    for (const Pad& pad : Pads) SDL_GameControllerClose(pad.Controller);
    Pads.clear();
    for (int slot = 0; slot < PadSourceCount; ++slot) input.Combined.SetPadHeld(slot, {});
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    Ready = false;
}

int GamepadsInUse() {
    return static_cast<int>(std::count_if(Pads.begin(), Pads.end(), [](const Pad& pad) { return pad.Slot != NoSlot; }));
}
