#include "bus/cartridge.h"

#include "core/host.h"

// Placeholder until loading lands.
int LoadCartridge(const char*) {
    CurrentHost().ShowMessage("File not found!");
    return 1;
}
