// File > Netplay (Host Game..., Join Game..., End Netplay Game) and Options > Input Delay: the
// dialogs that ask for the port and the host, the choices kept in the settings file, and the
// netplay starts of the command line.
#pragma once

#include <cstdint>
#include <optional>

class QMenu;
class TForm1;

// The entries in their menus, with the kept choices read.
void AttachNetplayMenu(TForm1& window, QMenu& file);
void AttachInputDelayMenu(TForm1& window, QMenu& options);

// --input-delay N for this run (the entry shows it; the kept choice stays as it was).
void UseInputDelayForRun(int delay);
// The delay a game hosted now uses: this run's, else the kept one (1 at first).
uint8_t InputDelay();
// The port a host waits on: the one kept from the last game hosted, 23600 at first.
uint16_t KeptHostPort();
