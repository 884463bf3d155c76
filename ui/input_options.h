// Options > Keyboard and Options > Players: the key of every console input and the player swap,
// kept in the settings file and used by the display window's key handling.
#pragma once

class TForm1;

// Reads both choices from the settings; a missing, unreadable or corrupt entry gives the
// defaults (the key table's keys, players not swapped).
void LoadInputSettings();
void SaveKeySettings();
void SavePlayersSwappedSetting();

// Loads the settings, makes Players a checkable entry showing the swap, and gives both entries
// their actions: Keyboard opens the keyboard window, Players swaps the players.
void AttachInputOptions(TForm1& window);
