// Gamepads through SDL's virtual joysticks, and how pads and keys share the input bytes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "frontend/input/input_combiner.h"
#include "frontend/input/key_map.h"
#include "platform/sdl_gamepads.h"

namespace {

struct InputBytes {
    uint8_t Swcha, Swchb, Inpt4, Inpt5;
    bool operator==(const InputBytes&) const = default;
};
void PrintTo(const InputBytes& b, std::ostream* out) {
    *out << std::hex << "{" << +b.Swcha << ", " << +b.Swchb << ", " << +b.Inpt4 << ", " << +b.Inpt5 << "}";
}
constexpr InputBytes BytesOf(const ConsoleInputs& inputs) { return {inputs.Swcha, inputs.Swchb, inputs.Inpt4, inputs.Inpt5}; }
constexpr InputBytes Released = BytesOf(ConsoleInputs{});

// Each test's own keyboard, mouse and pads.
class PlayerInputTest : public ::testing::Test {
protected:
    // The bytes the next frame gets.
    InputBytes Inputs() const { return BytesOf(Input.Combined.Current()); }
    PlayerInput Input;
};

// A pad of the game-controller type, as SDL would see one plugged in.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        Joystick = SDL_JoystickOpen(index);
        EXPECT_NE(Joystick, nullptr) << SDL_GetError();
    }
    ~VirtualPad() { Unplug(); }

    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(Joystick, button, down ? 1 : 0);
    }
    void Axis(SDL_GameControllerAxis axis, int16_t value) { SDL_JoystickSetVirtualAxis(Joystick, axis, value); }
    void Unplug() {
        if (!Joystick) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(Joystick);
        SDL_JoystickClose(Joystick);
        Joystick = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
            if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    }

private:
    SDL_Joystick* Joystick = nullptr;
};

class Gamepads : public PlayerInputTest {
protected:
    void SetUp() override {
        Input.Keys.UsePlayersSwapped(false);
        ASSERT_TRUE(InitGamepads()) << SDL_GetError();
        Input.Combined.Reset();
    }
    void TearDown() override {
        Input.Keys.UsePlayersSwapped(false);
        QuitGamepads(Input);
    }
};

TEST_F(Gamepads, GamepadControlsReachTheInputBytes) {
    VirtualPad pad;
    PollGamepads(Input);
    ASSERT_EQ(GamepadsInUse(), 1);
    struct Case {
        const char* Name;
        SDL_GameControllerButton Button; // SDL_CONTROLLER_BUTTON_INVALID: move the stick instead
        SDL_GameControllerAxis Axis;
        int16_t Value;
        InputBytes Held;
    };
    constexpr auto NoButton = SDL_CONTROLLER_BUTTON_INVALID;
    constexpr auto NoAxis = SDL_CONTROLLER_AXIS_INVALID;
    const Case cases[] = {
        {"D-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, NoAxis, 0, {0xBF, 0x3F, 0x80, 0x80}},
        {"D-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, NoAxis, 0, {0xEF, 0x3F, 0x80, 0x80}},
        {"D-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, NoAxis, 0, {0x7F, 0x3F, 0x80, 0x80}},
        {"D-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, NoAxis, 0, {0xDF, 0x3F, 0x80, 0x80}},
        {"A", SDL_CONTROLLER_BUTTON_A, NoAxis, 0, {0xFF, 0x3F, 0x00, 0x80}},
        {"B", SDL_CONTROLLER_BUTTON_B, NoAxis, 0, {0xFF, 0x3F, 0x00, 0x80}},
        {"Start", SDL_CONTROLLER_BUTTON_START, NoAxis, 0, {0xFF, 0x3E, 0x80, 0x80}},
        {"Back", SDL_CONTROLLER_BUTTON_BACK, NoAxis, 0, {0xFF, 0x3D, 0x80, 0x80}},
        {"X does nothing", SDL_CONTROLLER_BUTTON_X, NoAxis, 0, Released},
        {"stick left", NoButton, SDL_CONTROLLER_AXIS_LEFTX, -32768, {0xBF, 0x3F, 0x80, 0x80}},
        {"stick right past the dead zone", NoButton, SDL_CONTROLLER_AXIS_LEFTX, 10924, {0x7F, 0x3F, 0x80, 0x80}},
        {"stick right inside the dead zone", NoButton, SDL_CONTROLLER_AXIS_LEFTX, 10923, Released},
        {"stick left inside the dead zone", NoButton, SDL_CONTROLLER_AXIS_LEFTX, -10923, Released},
        {"stick up", NoButton, SDL_CONTROLLER_AXIS_LEFTY, -20000, {0xEF, 0x3F, 0x80, 0x80}},
        {"stick down", NoButton, SDL_CONTROLLER_AXIS_LEFTY, 32767, {0xDF, 0x3F, 0x80, 0x80}},
        {"right stick does nothing", NoButton, SDL_CONTROLLER_AXIS_RIGHTX, 32767, Released},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Button != NoButton) pad.Button(c.Button, true);
        else pad.Axis(c.Axis, c.Value);
        PollGamepads(Input);
        EXPECT_EQ(Inputs(), c.Held);
        if (c.Button != NoButton) pad.Button(c.Button, false);
        else pad.Axis(c.Axis, 0);
        PollGamepads(Input);
        EXPECT_EQ(Inputs(), Released);
    }
}

TEST_F(Gamepads, TwoGamepadsDriveTheTwoJoysticksInTheOrderTheyWereConnected) {
    VirtualPad first, second;
    PollGamepads(Input);
    ASSERT_EQ(GamepadsInUse(), 2);
    first.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    second.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    second.Button(SDL_CONTROLLER_BUTTON_A, true);
    PollGamepads(Input);
    EXPECT_EQ(Inputs(), (InputBytes{0xBE, 0x3F, 0x80, 0x00})); // player 0 left; player 1 up and fire

    // A third pad waits, and takes the place the first one leaves.
    VirtualPad third;
    third.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    PollGamepads(Input);
    EXPECT_EQ(Inputs(), (InputBytes{0xBE, 0x3F, 0x80, 0x00}));
    first.Unplug();
    PollGamepads(Input);
    EXPECT_EQ(Inputs(), (InputBytes{0x7E, 0x3F, 0x80, 0x00})); // the second pad stays player 1
}

TEST_F(Gamepads, AGamepadUnpluggedReleasesAllItHeld) {
    auto pad = std::make_unique<VirtualPad>();
    pad->Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    pad->Button(SDL_CONTROLLER_BUTTON_B, true);
    pad->Button(SDL_CONTROLLER_BUTTON_START, true);
    PollGamepads(Input);
    EXPECT_EQ(Inputs(), (InputBytes{0xDF, 0x3E, 0x00, 0x80}));
    pad.reset();
    PollGamepads(Input);
    EXPECT_EQ(GamepadsInUse(), 0);
    EXPECT_EQ(Inputs(), Released);
    VirtualPad again; // plugged in during the run: drives player 0 at once
    again.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    PollGamepads(Input);
    EXPECT_EQ(Inputs(), (InputBytes{0x7F, 0x3F, 0x80, 0x80}));
}

// Each pump of SDL's events (where it looks for pads plugged in) ends with a poll sentinel.
int CountSentinel(void* pumps, SDL_Event* event) {
    if (event->type == SDL_POLLSENTINEL) ++*static_cast<int*>(pumps);
    return 1;
}

TEST_F(Gamepads, WithNoPadSdlLooksForOneTwiceASecondAndAPadItQueuedIsTakenAtOnce) {
    int pumps = 0;
    SDL_AddEventWatch(CountSentinel, &pumps);
    for (int frame = 1; frame <= 60; ++frame) PollGamepads(Input);
    EXPECT_EQ(pumps, 2); // on frames 1 and 31
    VirtualPad pad; // SDL queues a virtual pad as it is attached
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    PollGamepads(Input);
    EXPECT_EQ(GamepadsInUse(), 1);
    EXPECT_EQ(Inputs(), (InputBytes{0xEF, 0x3F, 0x80, 0x80}));
    pumps = 0;
    for (int frame = 1; frame <= 5; ++frame) PollGamepads(Input);
    EXPECT_EQ(pumps, 5); // a pad's state is read every frame
    SDL_DelEventWatch(CountSentinel, &pumps);
}

TEST_F(Gamepads, KeyAndGamepadHoldingTheSameInputLetGoOnlyWhenBothHave) {
    VirtualPad pad;
    PollGamepads(Input);
    // Key first, pad released first.
    Input.Keys.ApplyKeyDown(VirtualKey::Left);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    PollGamepads(Input);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    PollGamepads(Input);
    EXPECT_EQ(Inputs().Swcha, 0xBF);
    Input.Keys.ApplyKeyUp(VirtualKey::Left);
    EXPECT_EQ(Inputs().Swcha, 0xFF);
    // Pad first, key released first; the same for fire and Reset.
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    pad.Button(SDL_CONTROLLER_BUTTON_START, true);
    PollGamepads(Input);
    Input.Keys.ApplyKeyDown(VirtualKey::Space);
    Input.Keys.ApplyKeyDown(VirtualKey::F1);
    Input.Keys.ApplyKeyUp(VirtualKey::Space);
    Input.Keys.ApplyKeyUp(VirtualKey::F1);
    EXPECT_EQ(Inputs(), (InputBytes{0xFF, 0x3E, 0x00, 0x80}));
    // F3 stays a toggle of the byte while the pad holds Reset.
    Input.Keys.ApplyKeyDown(VirtualKey::F3);
    EXPECT_EQ(Inputs().Swchb, 0x36);
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    pad.Button(SDL_CONTROLLER_BUTTON_START, false);
    PollGamepads(Input);
    EXPECT_EQ(Inputs(), (InputBytes{0xFF, 0x37, 0x80, 0x80}));
}

// A run start gives the keyboard's bytes back as a console just reset has them, while a pad
// that is still held keeps holding: the run's first frame already gets it.
TEST_F(Gamepads, ARunStartLetsGoOfKeysAndTogglesWhileAHeldGamepadHoldsOn) {
    VirtualPad pad;
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    PollGamepads(Input);
    Input.Keys.ApplyKeyDown(VirtualKey::Right);
    Input.Keys.ApplyKeyDown(VirtualKey::F4);
    EXPECT_EQ(Inputs(), (InputBytes{0x6F, 0x7F, 0x80, 0x80}));
    Input.Combined.Reset(); // the next run starts
    EXPECT_EQ(Inputs(), (InputBytes{0xEF, 0x3F, 0x80, 0x80})); // the key and the toggle are gone
    PollGamepads(Input);
    EXPECT_EQ(Inputs(), (InputBytes{0xEF, 0x3F, 0x80, 0x80}));
    Input.Keys.ApplyKeyUp(VirtualKey::Right); // a release of a key held before the reset changes nothing
    EXPECT_EQ(Inputs(), (InputBytes{0xEF, 0x3F, 0x80, 0x80}));
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
    PollGamepads(Input);
    EXPECT_EQ(Inputs(), Released);
}

TEST_F(Gamepads, SwappedPlayersSwapKeysAndGamepads) {
    VirtualPad first, second;
    PollGamepads(Input);
    Input.Keys.UsePlayersSwapped(true);
    struct Case {
        int Key;
        InputBytes Held;
    };
    const Case keys[] = {
        {VirtualKey::Left, {0xFB, 0x3F, 0x80, 0x80}}, {VirtualKey::Up, {0xFE, 0x3F, 0x80, 0x80}},
        {VirtualKey::Right, {0xF7, 0x3F, 0x80, 0x80}}, {VirtualKey::Down, {0xFD, 0x3F, 0x80, 0x80}},
        {VirtualKey::Space, {0xFF, 0x3F, 0x80, 0x00}}, {VirtualKey::A, {0xBF, 0x3F, 0x80, 0x80}},
        {VirtualKey::W, {0xEF, 0x3F, 0x80, 0x80}},     {VirtualKey::D, {0x7F, 0x3F, 0x80, 0x80}},
        {VirtualKey::S, {0xDF, 0x3F, 0x80, 0x80}},     {VirtualKey::Ctrl, {0xFF, 0x3F, 0x00, 0x80}},
        {VirtualKey::F1, {0xFF, 0x3E, 0x80, 0x80}},    {VirtualKey::F4, {0xFF, 0x7F, 0x80, 0x80}},
    };
    for (const Case& c : keys) {
        SCOPED_TRACE(c.Key);
        Input.Combined.Reset();
        Input.Keys.ApplyKeyDown(c.Key);
        EXPECT_EQ(Inputs(), c.Held);
        Input.Keys.ApplyKeyUp(c.Key);
    }
    Input.Combined.Reset();
    first.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    first.Button(SDL_CONTROLLER_BUTTON_A, true);
    second.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    second.Button(SDL_CONTROLLER_BUTTON_B, true);
    PollGamepads(Input);
    EXPECT_EQ(Inputs(), (InputBytes{0x7B, 0x3F, 0x00, 0x00}));
    first.Button(SDL_CONTROLLER_BUTTON_A, false);
    PollGamepads(Input);
    EXPECT_EQ(Inputs(), (InputBytes{0x7B, 0x3F, 0x00, 0x80})); // the first pad's fire is player 1's
    // Swapping back lets go of the keys held, and the pads follow at the next poll.
    Input.Keys.ApplyKeyDown(VirtualKey::Up);
    Input.Keys.UsePlayersSwapped(false);
    PollGamepads(Input);
    EXPECT_EQ(Inputs(), (InputBytes{0xB7, 0x3F, 0x80, 0x00}));
}

class KeyAssignments : public PlayerInputTest {};

TEST_F(KeyAssignments, RemappedKeysDriveTheirInputsAndSwapWithTheirPlayers) {
    Input.Combined.Reset();
    ASSERT_TRUE(Input.Keys.UseKeys(WithKey(DefaultKeys, Player0Left, 'J')));
    Input.Keys.ApplyKeyDown('J');
    EXPECT_EQ(Inputs().Swcha, 0xBF);
    Input.Keys.ApplyKeyUp('J');
    Input.Keys.ApplyKeyDown(VirtualKey::Left); // no longer any input's key
    EXPECT_EQ(Inputs().Swcha, 0xFF);
    Input.Keys.UsePlayersSwapped(true);
    Input.Keys.ApplyKeyDown('J');
    EXPECT_EQ(Inputs().Swcha, 0xFB);
    Input.Keys.UsePlayersSwapped(false);
    EXPECT_TRUE(Input.Keys.UseKeys(DefaultKeys));
}

// Presses of a held key may come without releases, and auto-repeats may not say so.
class ToggleKeys : public PlayerInputTest {};

TEST_F(ToggleKeys, ASwitchFlipsOncePerPressUntilItsReleaseIsSeen) {
    struct Step {
        bool Press;
        uint8_t SwchbAfter;
    };
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
    };
    const Case cases[] = {
        {"press, press, press, release", {{true, 0x37}, {true, 0x37}, {true, 0x37}, {false, 0x37}}},
        {"two whole presses", {{true, 0x37}, {false, 0x37}, {true, 0x3F}, {false, 0x3F}}},
        {"repeats with releases between", {{true, 0x37}, {true, 0x37}, {false, 0x37}, {true, 0x3F}, {true, 0x3F}}},
        {"a release never pressed", {{false, 0x3F}, {true, 0x37}, {true, 0x37}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Input.Combined.Reset();
        Input.Keys.ApplyKeyUp(VirtualKey::F3); // from the case before
        Input.Combined.Reset();
        for (const Step& step : c.Steps) {
            if (step.Press) Input.Keys.ApplyKeyDown(VirtualKey::F3);
            else Input.Keys.ApplyKeyUp(VirtualKey::F3);
            EXPECT_EQ(Inputs().Swchb, step.SwchbAfter);
        }
    }
    // Each switch's key on its own; another key's release frees none of them.
    Input.Combined.Reset();
    Input.Keys.ApplyKeyUp(VirtualKey::F3);
    Input.Keys.ApplyKeyDown(VirtualKey::F3);
    Input.Keys.ApplyKeyDown(VirtualKey::F4);
    Input.Keys.ApplyKeyDown(VirtualKey::F5);
    EXPECT_EQ(Inputs().Swchb, 0x3F ^ 0x08 ^ 0x40 ^ 0x80);
    Input.Keys.ApplyKeyUp(VirtualKey::F4);
    Input.Keys.ApplyKeyDown(VirtualKey::F3);
    Input.Keys.ApplyKeyDown(VirtualKey::F5);
    Input.Keys.ApplyKeyDown(VirtualKey::F4);
    EXPECT_EQ(Inputs().Swchb, 0x3F ^ 0x08 ^ 0x80);
    // A held switch key that now drives another input is pressed afresh.
    ASSERT_TRUE(Input.Keys.UseKeys(WithKey(DefaultKeys, ColourSwitch, 'J')));
    ASSERT_TRUE(Input.Keys.UseKeys(DefaultKeys));
    Input.Combined.Reset();
    Input.Keys.ApplyKeyDown(VirtualKey::F3);
    EXPECT_EQ(Inputs().Swchb, 0x37);
    Input.Keys.ApplyKeyUp(VirtualKey::F3);
    Input.Keys.ApplyKeyUp(VirtualKey::F5);
}

TEST_F(KeyAssignments, AKeyTakenFromAnotherInputSwapsPlacesAndEscapeIsNeverAssigned) {
    const KeyAssignment swapped = WithKey(DefaultKeys, Player0Fire, VirtualKey::Ctrl);
    EXPECT_EQ(swapped[Player0Fire], VirtualKey::Ctrl);
    EXPECT_EQ(swapped[Player1Fire], VirtualKey::Space);
    EXPECT_TRUE(IsValidAssignment(swapped));
    EXPECT_EQ(WithKey(DefaultKeys, ResetButton, VirtualKey::F1), DefaultKeys);

    KeyAssignment bad = DefaultKeys;
    bad[SelectButton] = VirtualKey::Escape;
    EXPECT_FALSE(IsValidAssignment(bad));
    bad[SelectButton] = VirtualKey::F1; // twice
    EXPECT_FALSE(IsValidAssignment(bad));
    for (int playerKey : {VirtualKey::Pause, VirtualKey::F6, VirtualKey::F9, VirtualKey::F11, VirtualKey::F12}) {
        bad[SelectButton] = playerKey; // pause, mute, full screen and screenshot stay the player's
        EXPECT_FALSE(IsValidAssignment(bad)) << playerKey;
    }
    bad[SelectButton] = VirtualKey::Unmapped;
    EXPECT_FALSE(Input.Keys.UseKeys(bad));
    EXPECT_EQ(Input.Keys.KeysInUse(), DefaultKeys);
}

} // namespace
