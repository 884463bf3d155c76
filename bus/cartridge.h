// Cartridge loading and bank-scheme detection.
#pragma once

#include <cstdint>

// Returns 0 on success, 1 on failure (after the host has shown the message).
int LoadCartridge(const char* fileName);
