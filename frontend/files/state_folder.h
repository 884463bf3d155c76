// Where the player keeps a cartridge's states, and the player's files written whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "frontend/files/sha256.h"
#include "frontend/files/xdg_folders.h"

inline constexpr int StateSlotCount = 9; // slots 1 to 9

// DATA/Tenbrook/states/NAME-HASH: NAME the cartridge's file name, HASH the first 8 hex digits of
// its SHA-256.
std::filesystem::path StateFolder(const std::filesystem::path& dataHome, const std::string& cartridgeFileName,
                                  const Sha256Digest& cartridge);
// FOLDER/slot-N.state
std::filesystem::path SlotFile(const std::filesystem::path& folder, int slot);

// Makes the path's folders (the player's own states folders), then writes the file as
// WriteRegularFile does: a failure (an unwritable folder, a full disk, a device or a folder at
// the path) leaves what was at path as it was. False with the reason in error.
bool WriteFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error);
// A state or a recording read whole by ReadRegularFile, up to a recording's size; false with the
// reason in error.
bool ReadFileWhole(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);
// A state file read whole, refused when larger than a state can be.
bool ReadStateFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);
