// The player's settings: one QSettings file in the standard per-user configuration location,
// $XDG_CONFIG_HOME/Tenbrook/Tenbrook.conf (default ~/.config/Tenbrook/Tenbrook.conf), read once
// per run into one QSettings object that every caller shares; every change is written at once.
// A missing or unreadable file reads as the defaults. A file larger than 1 MB, one that is not
// settings text, or a folder, FIFO or device at the path is moved aside once to
// Tenbrook.conf.bad (replacing an older one), said so on standard error and in a box that waits
// for no answer, and the run starts from the defaults (frontend/files/settings_file.h).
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
    void operator()(QSettings* settings) const; // writes what changed and reports a failure
};
using SettingsHandle = std::unique_ptr<QSettings, SettingsWriter>;

// The run's settings, written when the handle goes (a change made elsewhere meanwhile is read
// then). A new settings file's place (XDG_CONFIG_HOME or HOME changed, as tests do) gets a new
// object, its file checked as at a start.
SettingsHandle OpenSettings();

// Whether the report in use has reported a failed write.
bool SettingsWriteReported();
