// The settings file's checks before the toolkit reads it: a file that no version of the player
// wrote (too large, not text, not a list of sections and keys) or something else than a file at
// its path is moved aside, once, to NAME.bad, and the player starts from the defaults, so that
// a start never waits on a FIFO, never spends its first frames parsing megabytes, and never
// rewrites junk it only half understood.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// The player's own settings stay under a few kilobytes; far larger is not ours.
inline constexpr std::size_t SettingsFileMaxBytes = std::size_t{1} << 20;

// Why the text cannot be a settings file: empty when it can. Settings text is UTF-8 without NUL
// bytes, its lines blank, comments (';' or '#'), "[section]" or "key=value", a line that ends
// in a backslash going on in the next.
std::string UnparsableSettingsText(std::string_view text);

// Why the thing at path cannot be the settings file: empty when it can, or when there is nothing
// there, or when it cannot be read at all (a failed write reports that). Looks at what the path
// names (through symbolic links) before opening it, so a FIFO or a device is never opened.
std::string UnusableSettingsFile(const std::filesystem::path& path) noexcept;

// path with ".bad" added to its name.
std::filesystem::path SetAsidePath(const std::filesystem::path& path);
// Moves what is at path to SetAsidePath(path), replacing what was there; false with the reason.
bool SetSettingsFileAside(const std::filesystem::path& path, std::string& error) noexcept;
