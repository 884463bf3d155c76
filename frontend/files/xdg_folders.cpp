/*
 * Works out the data, configuration and pictures folders from environment values passed in by the
 * caller. DataHome and ConfigHome share BaseFolder; PicturesFolder goes further, reading
 * user-dirs.dirs through ReadRegularFile when the variable gives nothing, then running the value
 * through WithHome and Cleaned. Apart from that one read the disk is not touched, and no folder is
 * created.
 */
#include "frontend/files/xdg_folders.h"

#include <cstdint>
#include <vector>

#include "frontend/files/safe_file.h"

namespace fs = std::filesystem;

namespace {

fs::path BaseFolder(const char* variable, const char* home, const char* underHome) {
    if (variable && *variable && fs::path(variable).is_absolute()) return variable;
    if (home && *home) return fs::path(home) / underHome;
    // Appending to this empty path gives a relative one: SettingsFile would return
    // Tenbrook/Tenbrook.conf, so callers need to check for empty first.
    return {};
}

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// "$HOME/..." as user-dirs.dirs writes it; anything else as it stands.
fs::path WithHome(const std::string& value, const fs::path& home) {
    constexpr std::string_view homeVariable = "$HOME";
    if (value == homeVariable) return home;
    // The slash is cut off too: home / "/Pics" would be "/Pics", since an absolute right side
    // replaces the left.
    if (value.starts_with("$HOME/")) return home / value.substr(homeVariable.size() + 1);
    return value;
}

// Without "." and ".." steps and without a separator at its end.
fs::path Cleaned(const fs::path& folder) {
    fs::path cleaned = folder.lexically_normal();
    // lexically_normal keeps a last slash: "/data/pics/" has an empty filename, and its parent is
    // "/data/pics". The root "/" has no relative path and stays.
    if (!cleaned.has_filename() && cleaned.has_relative_path()) cleaned = cleaned.parent_path();
    return cleaned;
}

} // namespace

fs::path DataHome(const char* xdgDataHome, const char* home) { return BaseFolder(xdgDataHome, home, ".local/share"); }

fs::path ConfigHome(const char* xdgConfigHome, const char* home) { return BaseFolder(xdgConfigHome, home, ".config"); }

fs::path SettingsFile(const fs::path& configHome) { return configHome / "Tenbrook" / "Tenbrook.conf"; }

std::optional<std::string> PicturesLine(std::string_view userDirs) {
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    std::optional<std::string> value;
    while (!userDirs.empty()) {
        const std::size_t end = userDirs.find('\n');
        const std::string_view line = Trimmed(userDirs.substr(0, end));
        userDirs.remove_prefix(end == std::string_view::npos ? userDirs.size() : end + 1);
        if (!line.starts_with(key)) continue;
        std::string_view quoted = line.substr(key.size());
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"') quoted = quoted.substr(1, quoted.size() - 2);
        value = std::string(quoted);
    }
    return value;
}

fs::path PicturesFolder(const char* xdgPicturesDir, const fs::path& configHome, const fs::path& home) {
    std::string value = xdgPicturesDir ? xdgPicturesDir : "";
    if (value.empty()) {
        std::vector<uint8_t> file;
        std::string error; // no list of folders, or an unreadable one: the default
        if (ReadRegularFile(configHome / "user-dirs.dirs", UserDirsFileLimit, file, error))
            value = PicturesLine({reinterpret_cast<const char*>(file.data()), file.size()}).value_or("");
    }
    const fs::path folder = WithHome(value, home);
    // A variable other than $HOME, as in "$OTHER/pics", is not expanded and counts as relative, so
    // it ends here too.
    if (folder.empty() || folder.is_relative()) return home / "Pictures";
    return Cleaned(folder);
}

fs::path ScreenshotFolder(const fs::path& picturesFolder) { return picturesFolder / "Tenbrook"; }
