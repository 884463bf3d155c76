/*
 * Decides whether what lies at the settings path can be read as settings, and can move it out of
 * the way. UnusableSettingsFile checks kind and size first, reads the bytes through
 * ReadRegularFile and hands them to UnparsableSettingsText, which tests them line by line. An
 * empty string means no objection; a caller that gets a reason can pass the same path to
 * SetSettingsFileAside.
 */
#include "frontend/files/settings_file.h"

#include <sys/stat.h>

#include <cstdint>
#include <system_error>
#include <vector>

#include "frontend/files/safe_file.h"

namespace fs = std::filesystem;

namespace {

// Whether the bytes are well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing past U+10FFFF.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x06 ? 2 : (lead >> 4) == 0x0E ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // The mask drops the length bits of the lead byte: for two bytes 0x7F >> 2 is 0x1F, so
        // 0xC3 0xA9 starts with 3 and becomes (3 << 6) | 0x29, which is 0xE9.
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code point each length may carry, indexed by length. 0xC0 0x80 decodes to
        // 0, below 0x80, and is refused as overlong.
        constexpr uint32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

bool IsLineOfSettings(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return true;
    line.remove_prefix(start);
    if (line.front() == ';' || line.front() == '#') return true;
    if (line.front() == '[') return line.find(']') != std::string_view::npos;
    return line.find('=') != std::string_view::npos && line.front() != '=';
}

} // namespace

std::string UnparsableSettingsText(std::string_view text) {
    // NUL is valid UTF-8, so IsUtf8 would let it through; it has to be looked for separately.
    if (text.find('\0') != std::string_view::npos) return "it holds NUL bytes";
    if (!IsUtf8(text)) return "it is not UTF-8 text";
    bool continued = false;
    for (std::size_t lineNumber = 1; !text.empty(); ++lineNumber) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!continued && !IsLineOfSettings(line))
            return "its line " + std::to_string(lineNumber) + " is not a section, a key and its value, or a comment";
        // Taken after the '\r' is gone, so lines of a CRLF file can continue too. A continuation
        // is exempt from the line check but can itself end in a backslash and carry on.
        continued = !line.empty() && line.back() == '\\';
    }
    return {};
}

std::string UnusableSettingsFile(const fs::path& path) noexcept {
    try {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return {}; // nothing there (or a dangling link): the defaults
        if (S_ISDIR(info.st_mode)) return "it is a folder";
        if (!S_ISREG(info.st_mode)) return "it is not a regular file";
        if (static_cast<uintmax_t>(info.st_size) > SettingsFileMaxBytes) return "it is larger than 1 MB";
        std::vector<uint8_t> bytes;
        std::string error;
        // Tells the failures apart by the words "too large" in ReadRegularFile's message, so that
        // wording must stay in step with this test.
        if (!ReadRegularFile(path, FileLimit{SettingsFileMaxBytes, "a settings file"}, bytes, error)) {
            // Grown since it was looked at, or replaced; anything unreadable is left as it is.
            return error.find("too large") != std::string::npos ? "it is larger than 1 MB" : std::string();
        }
        return UnparsableSettingsText({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    } catch (...) { // out of memory: read it as the toolkit will
        return {};
    }
}

fs::path SetAsidePath(const fs::path& path) {
    fs::path bad = path;
    bad += ".bad";
    return bad;
}

bool SetSettingsFileAside(const fs::path& path, std::string& error) noexcept {
    try {
        const fs::path bad = SetAsidePath(path);
        std::error_code code;
        // A rename replaces a file but not a folder, and a folder only by an empty one.
        std::error_code missing;
        // symlink_status looks at the link itself, so a dangling link at the .bad name counts as
        // present, and remove_all takes the link and not its target. The usual "nothing there"
        // goes into missing, which keeps code clear for the test below.
        if (fs::exists(fs::symlink_status(bad, missing))) fs::remove_all(bad, code);
        if (code) {
            error = "cannot remove " + bad.string() + ": " + code.message();
            return false;
        }
        fs::rename(path, bad, code);
        if (code) {
            error = "cannot move " + path.string() + " to " + bad.string() + ": " + code.message();
            return false;
        }
        return true;
    } catch (...) {
        error = "out of memory";
        return false;
    }
}
