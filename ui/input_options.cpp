#include "ui/input_options.h"

#include <QAction>

#include "frontend/key_map.h"
#include "frontend/key_names.h"
#include "ui/keyboard_dialog.h"
#include "ui/main_window.h"
#include "ui/settings.h"

namespace {

QString KeySettingName(ConsoleInput input) {
    return QStringLiteral("Keyboard/") + QString::fromLatin1(ConsoleInputSettingsName(input));
}

const QString SwappedSettingName = QStringLiteral("Players/Swapped");

KeyAssignment ReadKeys(const QSettings& settings) {
    KeyAssignment keys = DefaultKeys;
    for (std::size_t row = 0; row < keys.size(); ++row) {
        const QVariant stored = settings.value(KeySettingName(static_cast<ConsoleInput>(row)));
        if (!stored.isValid()) continue;
        bool isNumber = false;
        keys[row] = stored.toString().toInt(&isNumber);
        if (!isNumber || !HasKeyName(keys[row])) return DefaultKeys;
    }
    return IsValidAssignment(keys) ? keys : DefaultKeys;
}

void Keyboard1Click(TKeyboardDialog& dialog) {
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void PlayerSwap1Click(bool swapped) {
    UsePlayersSwapped(swapped);
    SavePlayersSwappedSetting();
}

} // namespace

void LoadInputSettings() {
    const auto settings = OpenSettings();
    UseKeys(ReadKeys(*settings));
    UsePlayersSwapped(settings->value(SwappedSettingName).toString() == QStringLiteral("true"));
}

void SaveKeySettings() {
    const auto settings = OpenSettings();
    const KeyAssignment& keys = KeysInUse();
    for (std::size_t row = 0; row < keys.size(); ++row)
        settings->setValue(KeySettingName(static_cast<ConsoleInput>(row)), keys[row]);
}

void SavePlayersSwappedSetting() { OpenSettings()->setValue(SwappedSettingName, PlayersSwapped()); }

void AttachInputOptions(TForm1& window) {
    LoadInputSettings();
    window.PlayerSwap1->setCheckable(true);
    window.PlayerSwap1->setChecked(PlayersSwapped());
    QObject::connect(window.PlayerSwap1, &QAction::toggled, &window, [](bool swapped) { PlayerSwap1Click(swapped); });
    auto* dialog = new TKeyboardDialog(&window);
    QObject::connect(window.Keyboard1, &QAction::triggered, dialog, [dialog] { Keyboard1Click(*dialog); });
}
