// Options > Keyboard: the key of every console input, kept in the settings file and used by the
// display window's key handling.
#pragma once

class TForm1;

// Reads the keys from the settings; a missing, unreadable or corrupt file gives the key
// table's keys.
void LoadInputSettings();
void SaveKeySettings();

// Loads the settings and lets Keyboard open the keyboard window.
void AttachInputOptions(TForm1& window);
