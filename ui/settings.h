// The player's settings: one QSettings file in the standard per-user configuration location,
// $XDG_CONFIG_HOME/Tenbrook/Tenbrook.conf (default ~/.config/Tenbrook/Tenbrook.conf).
// A missing, unreadable or corrupt file reads as the defaults; every change is written at once.
#pragma once

#include <QSettings>

#include <memory>

// Opens the settings file afresh (reads what another instance or a test wrote meanwhile).
std::unique_ptr<QSettings> OpenSettings();
