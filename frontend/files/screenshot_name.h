// How screenshots are named: NAME-YYYYMMDD-HHMMSS.png, NAME being the cartridge file's name
// without ".bin"; a name taken within the same second gets -2, -3, ...
#pragma once

#include <string>
#include <string_view>

struct LocalTime {
    int Year, Month, Day, Hour, Minute, Second; // Month and Day from 1
};

// NAME-YYYYMMDD-HHMMSS; NAME is "tenbrook" when the cartridge file has no name.
std::string ScreenshotStem(std::string_view cartridgeFile, const LocalTime& when);
// STEM.png for the first, STEM-N.png for the Nth (N from 2).
std::string ScreenshotFileName(const std::string& stem, int n);
// The highest N tried before a screenshot gives up: a thousand shots in one second is a fault.
inline constexpr int ScreenshotNamesPerSecond = 1000;
