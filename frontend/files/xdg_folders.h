// The folders the desktop's base-directory rules give: data ($XDG_DATA_HOME, the states),
// configuration ($XDG_CONFIG_HOME, the settings and user-dirs.dirs) and pictures
// (XDG_PICTURES_DIR, the screenshots). The arguments are the variables' values, nullptr when
// unset, so that the rules are the same for every caller and testable without an environment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// $XDG_DATA_HOME, or $HOME/.local/share when it is unset, empty or not absolute. Empty when
// neither gives a folder.
std::filesystem::path DataHome(const char* xdgDataHome, const char* home);
// $XDG_CONFIG_HOME, or $HOME/.config when it is unset, empty or not absolute. Empty when neither
// gives a folder.
std::filesystem::path ConfigHome(const char* xdgConfigHome, const char* home);
// CONFIG/Tenbrook/Tenbrook.conf
std::filesystem::path SettingsFile(const std::filesystem::path& configHome);

// The value of the last XDG_PICTURES_DIR line of a user-dirs.dirs text, its quotes taken off;
// none when no line gives one.
std::optional<std::string> PicturesLine(std::string_view userDirs);
// The user's pictures folder: xdgPicturesDir when set and not empty, else the XDG_PICTURES_DIR
// line of CONFIG/user-dirs.dirs; "$HOME" at its start is the home folder. A relative or empty
// value, or none, gives HOME/Pictures.
std::filesystem::path PicturesFolder(const char* xdgPicturesDir, const std::filesystem::path& configHome,
                                     const std::filesystem::path& home);
// PICTURES/Tenbrook, where screenshots go.
std::filesystem::path ScreenshotFolder(const std::filesystem::path& picturesFolder);
