/*
 * Moves the key assignment and the player swap between the settings and Input().Keys, which is the
 * state that loading, saving and the menu actions share. Loading checks the stored keys as a set
 * in ReadKeys before they are used. Both save functions write whatever Input().Keys holds at that
 * moment, so a change has to be applied there before it is saved.
 */
#include "ui/input_options.h"

#include <QAction>

#include <array>
#include <optional>

#include "frontend/input/key_map.h"
#include "frontend/input/key_names.h"
#include "ui/keyboard_dialog.h"
#include "ui/main_window.h"
#include "ui/settings.h"
#include "ui/run_loop.h"

namespace {

QString KeySettingName(ConsoleInput input) {
    return QStringLiteral("Keyboard/") + QString::fromLatin1(ConsoleInputSettingsName(input));
}

const QString SwappedSettingName = QStringLiteral("Players/Swapped");

// A stored key is used when it is a number, a key with a name that may be given, and no key that
// an earlier stored row or a row left at its standard key already has. Any other stored value is
// dropped alone: its row takes its standard key if that is free, else the first free key.
KeyAssignment ReadKeys(const QSettings& settings) {
    constexpr std::size_t Rows = DefaultKeys.size();
    std::array<std::optional<int>, Rows> stored{};
    std::array<bool, Rows> dropped{};
    for (std::size_t row = 0; row < Rows; ++row) {
        const QVariant value = settings.value(KeySettingName(static_cast<ConsoleInput>(row)));
        // A missing entry is neither stored nor dropped, so the row keeps its standard key and
        // reserves it below.
        if (!value.isValid()) continue;
        bool isNumber = false;
        const int key = value.toString().toInt(&isNumber);
        if (isNumber && HasKeyName(key) && IsAssignableKey(key)) stored[row] = key;
        else dropped[row] = true;
    }
    std::array<bool, 256> used{};
    const auto use = [&used](int key) { used[static_cast<std::size_t>(key)] = true; };
    const auto isUsed = [&used](int key) { return used[static_cast<std::size_t>(key)]; };
    // Untouched rows reserve their standard keys before any stored key is placed, so a stored key
    // equal to one of them loses, whichever row comes first.
    for (std::size_t row = 0; row < Rows; ++row)
        if (!stored[row] && !dropped[row]) use(DefaultKeys[row]);
    KeyAssignment keys = DefaultKeys;
    for (std::size_t row = 0; row < Rows; ++row) {
        if (!stored[row]) continue;
        if (isUsed(*stored[row])) {
            dropped[row] = true;
            continue;
        }
        keys[row] = *stored[row];
        use(keys[row]);
    }
    for (std::size_t row = 0; row < Rows; ++row) {
        if (!dropped[row]) continue;
        int key = DefaultKeys[row];
        // A candidate that may not be given leaves key as it was, still used, so the search goes
        // on; it stops at the first free key or after 255.
        for (int candidate = 1; isUsed(key) && candidate < 256; ++candidate)
            if (HasKeyName(candidate) && IsAssignableKey(candidate)) key = candidate;
        keys[row] = key;
        use(key);
    }
    return IsValidAssignment(keys) ? keys : DefaultKeys;
}

void Keyboard1Click(TKeyboardDialog& dialog) {
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void PlayerSwap1Click(bool swapped) {
    Input().Keys.UsePlayersSwapped(swapped);
    SavePlayersSwappedSetting();
}

} // namespace

void LoadInputSettings() {
    const auto settings = OpenSettings();
    Input().Keys.UseKeys(ReadKeys(*settings));
    // Only the text "true" swaps the players; a missing or other value reads as not swapped.
    Input().Keys.UsePlayersSwapped(settings->value(SwappedSettingName).toString() == QStringLiteral("true"));
}

void SaveKeySettings() {
    const auto settings = OpenSettings();
    const KeyAssignment& keys = Input().Keys.KeysInUse();
    for (std::size_t row = 0; row < keys.size(); ++row)
        settings->setValue(KeySettingName(static_cast<ConsoleInput>(row)), keys[row]);
}

void SavePlayersSwappedSetting() { OpenSettings()->setValue(SwappedSettingName, Input().Keys.PlayersSwapped()); }

void AttachInputOptions(TForm1& window) {
    LoadInputSettings();
    window.PlayerSwap1->setCheckable(true);
    // The check mark is set before toggled is connected, so restoring it does not run
    // PlayerSwap1Click and write the setting back.
    window.PlayerSwap1->setChecked(Input().Keys.PlayersSwapped());
    QObject::connect(window.PlayerSwap1, &QAction::toggled, &window, [](bool swapped) { PlayerSwap1Click(swapped); });
    auto* dialog = new TKeyboardDialog(&window);
    QObject::connect(window.Keyboard1, &QAction::triggered, dialog, [dialog] { Keyboard1Click(*dialog); });
}
