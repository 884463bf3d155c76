// Where the player keeps a cartridge's states, and files written whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "frontend/files/sha256.h"

inline constexpr int StateSlotCount = 9; // slots 1 to 9

// $XDG_DATA_HOME, or $HOME/.local/share when it is unset, empty or not absolute; the arguments
// are the variables' values (nullptr when unset). Empty when neither gives a folder.
std::filesystem::path DataHome(const char* xdgDataHome, const char* home);
// DATA/Tenbrook/states/NAME-HASH: NAME the cartridge's file name, HASH the first 8 hex digits of
// its SHA-256.
std::filesystem::path StateFolder(const std::filesystem::path& dataHome, const std::string& cartridgeFileName,
                                  const Sha256Digest& cartridge);
// FOLDER/slot-N.state
std::filesystem::path SlotFile(const std::filesystem::path& folder, int slot);

// Writes the bytes to a temporary file beside path and renames it to path, making the folders
// first: a failure (an unwritable folder, a full disk) leaves what was at path as it was. False
// with the reason in error.
bool WriteFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);
// The whole file; false with the reason in error.
bool ReadFileWhole(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);
