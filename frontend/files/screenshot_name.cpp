/*
 * Turns a cartridge path and a local time into the name of a screenshot. ScreenshotStem makes the
 * part shared by shots of the same second, and ScreenshotFileName adds the number, if one is
 * needed, and the extension to that stem.
 */
#include "frontend/files/screenshot_name.h"

#include <cstdio>
#include <filesystem>

namespace {

bool EndsWithBin(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view end = name.substr(name.size() - 4);
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = end[i] >= 'A' && end[i] <= 'Z' ? static_cast<char>(end[i] - 'A' + 'a') : end[i];
        if (c != ".bin"[i]) return false;
    }
    return true;
}

} // namespace

std::string ScreenshotStem(std::string_view cartridgeFile, const LocalTime& when) {
    std::string name = std::filesystem::path(cartridgeFile).filename().string();
    // "GAME.BIN" gives "GAME"; a file called just ".bin" is left empty here and gets the fallback
    // name below.
    if (EndsWithBin(name)) name.resize(name.size() - 4);
    if (name.empty()) name = "tenbrook";
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", when.Year, when.Month, when.Day, when.Hour,
                  when.Minute, when.Second);
    return name + stamp;
}

std::string ScreenshotFileName(const std::string& stem, int n) {
    std::string name = stem;
    if (n != 1) name.append("-").append(std::to_string(n));
    return name += ".png";
}
