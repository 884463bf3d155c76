// The player's settings: one QSettings file in the standard per-user configuration location,
// $XDG_CONFIG_HOME/Tenbrook/Tenbrook.conf (default ~/.config/Tenbrook/Tenbrook.conf).
// A missing, unreadable or corrupt file reads as the defaults; every change is written at once.
// A file that cannot be written is reported once per run, on standard error and in a box that
// waits for no answer; the player goes on with its choices in memory.
#pragma once

#include <QSettings>

#include <memory>

struct SettingsWriter {
    void operator()(QSettings* settings) const; // writes what changed, reports a failure, deletes
};
using SettingsHandle = std::unique_ptr<QSettings, SettingsWriter>;

// Opens the settings file afresh (reads what another instance or a test wrote meanwhile).
SettingsHandle OpenSettings();

// Whether a failed write was reported in this run; a test forgets it to act as a new run.
bool SettingsWriteReported();
void ForgetSettingsWriteReport();
