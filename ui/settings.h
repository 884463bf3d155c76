// The player's settings: one QSettings file in the standard per-user configuration location,
// $XDG_CONFIG_HOME/Tenbrook/Tenbrook.conf (default ~/.config/Tenbrook/Tenbrook.conf).
// A missing, unreadable or corrupt file reads as the defaults; every change is written at once.
// A file that cannot be written is reported once per run, on standard error and in a box that
// waits for no answer; the player goes on with its choices in memory.
#pragma once

#include <QSettings>

#include <memory>

// Whether a failed write was reported: once per run of the player. The player keeps one for its
// run (with its session), each window test its own.
class SettingsReport {
public:
    bool Reported() const { return Done; }
    // Reports the failure unless one was reported already.
    void WriteFailed(const QString& fileName);

private:
    bool Done = false;
};

// The report that failed writes go to from now on; nullptr: every failure is reported.
void UseSettingsReport(SettingsReport* report);

struct SettingsWriter {
    void operator()(QSettings* settings) const; // writes what changed, reports a failure, deletes
};
using SettingsHandle = std::unique_ptr<QSettings, SettingsWriter>;

// Opens the settings file afresh (reads what another instance or a test wrote meanwhile).
SettingsHandle OpenSettings();

// Whether the report in use has reported a failed write.
bool SettingsWriteReported();
