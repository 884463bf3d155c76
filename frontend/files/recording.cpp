/*
 * Keeps a run's inputs as a list of changes and converts it to and from text. Add builds the list
 * frame by frame; InputsOf searches it, while RecordingPlayer walks it forward. RecordingText
 * writes what ParseRecording reads back, and the parser relies on small helpers that each cut a
 * piece off the front of a view. Loading reads the file, then parses it, and the caller's
 * recording changes only when both succeed.
 */
#include "frontend/files/recording.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "frontend/files/safe_file.h"

// Frames is raised first because frames count from 1. Inputs A, A, B give the changes {1, A} and
// {3, B} with Frames at 3.
void Recording::Add(const ConsoleInputs& inputs) {
    ++Frames;
    if (Changes.empty() || Changes.back().Inputs != inputs) Changes.push_back({Frames, inputs});
}

ConsoleInputs Recording::InputsOf(uint32_t frame) const {
    // Finds the first change after the frame; the one before it is in force. With changes at
    // frames 1 and 3, frame 2 finds the second and steps back to the first. Frame 0 or an empty
    // list has nothing to step back to and gives default inputs.
    const auto after = std::upper_bound(Changes.begin(), Changes.end(), frame,
                                        [](uint32_t f, const InputChange& change) { return f < change.Frame; });
    return after == Changes.begin() ? ConsoleInputs{} : std::prev(after)->Inputs;
}

// Change only moves forward, so an earlier frame asked later would get the inputs of the change
// already reached. Skipped frames are fine, since the loop passes several changes at once. Played
// is a reference, so the recording must outlive the player.
ConsoleInputs RecordingPlayer::Next(uint32_t frame) {
    if (Played.Changes.empty()) return {};
    while (Change + 1 < Played.Changes.size() && Played.Changes[Change + 1].Frame <= frame) ++Change;
    return Played.Changes[Change].Inputs;
}

std::string RecordingText(const Recording& recording) {
    std::string text(RecordingFirstLine);
    text += "\nsha256 " + HexOf(recording.Cartridge) + "\n";
    for (const InputChange& change : recording.Changes) {
        // The longest line is a ten-digit frame, four times a space and two digits, the line end
        // and the NUL: 24 bytes.
        char line[40];
        std::snprintf(line, sizeof line, "%u %02x %02x %02x %02x\n", change.Frame, change.Inputs.Swcha,
                      change.Inputs.Swchb, change.Inputs.Inpt4, change.Inputs.Inpt5);
        text += line;
    }
    text += "end " + std::to_string(recording.Frames) + "\n";
    return text;
}

namespace {

// The next line without its end; a "\r\n" ending counts as "\n".
std::string_view NextLine(std::string_view& text) {
    // Text without a line end is taken whole and leaves text empty, so the last line needs no
    // ending.
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// Splits off the next field at a space.
std::string_view NextField(std::string_view& line) {
    const std::size_t end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    // Only one space is removed, so two in a row yield an empty field, which ParseNumber refuses.
    line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    return field;
}

// The whole field must be a number that fits T: "12x" stops early and 4294967296 is out of range
// for a 32-bit frame, so both fail.
template <class T>
bool ParseNumber(std::string_view field, T& value, int base) {
    if (field.empty() || field.front() == '+' || field.front() == '-') return false;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value, base);
    return ec == std::errc() && end == field.data() + field.size();
}

bool ParseHexDigest(std::string_view hex, Sha256Digest& digest) {
    // The exact length keeps every two-digit piece below inside the text.
    if (hex.size() != 2 * digest.size()) return false;
    for (std::size_t i = 0; i < digest.size(); ++i)
        if (!ParseNumber(hex.substr(2 * i, 2), digest[i], 16)) return false;
    return true;
}

bool ParseChange(std::string_view line, InputChange& change) {
    uint8_t* const bytes[] = {&change.Inputs.Swcha, &change.Inputs.Swchb, &change.Inputs.Inpt4, &change.Inputs.Inpt5};
    if (!ParseNumber(NextField(line), change.Frame, 10) || change.Frame == 0) return false;
    for (uint8_t* byte : bytes) {
        const std::string_view field = NextField(line);
        // The size is checked apart from the value because "7" is a valid number but not the two
        // digits the format asks for.
        if (field.size() != 2 || !ParseNumber(field, *byte, 16)) return false;
    }
    return line.empty();
}

} // namespace

bool ParseRecording(std::string_view text, Recording& recording, std::string& error) {
    // Filled in place of recording, so that a refused text leaves the caller's recording as it
    // was.
    Recording parsed;
    if (NextLine(text) != RecordingFirstLine) {
        error = "not a Tenbrook recording (the first line is not '" + std::string(RecordingFirstLine) + "')";
        return false;
    }
    std::string_view line = NextLine(text);
    if (NextField(line) != "sha256" || !ParseHexDigest(line, parsed.Cartridge)) {
        error = "the recording's second line is not 'sha256' and 64 hex digits";
        return false;
    }
    for (uint32_t lineNumber = 3;; ++lineNumber) {
        // Tested before NextLine, which would return an empty line here and lead to the wrong
        // message.
        if (text.empty()) {
            error = "the recording ends without its 'end' line";
            return false;
        }
        line = NextLine(text);
        const std::string where = "line " + std::to_string(lineNumber) + " of the recording";
        if (line.starts_with("end ")) {
            line.remove_prefix(4);
            // The total may not be less than the last change's frame: a change at frame 9 with
            // "end 8" is refused.
            if (!ParseNumber(line, parsed.Frames, 10) ||
                (!parsed.Changes.empty() && parsed.Frames < parsed.Changes.back().Frame)) {
                error = where + " is not 'end' and the number of frames";
                return false;
            }
            break;
        }
        InputChange change;
        if (!ParseChange(line, change)) {
            error = where + " is not a frame and four hex bytes";
            return false;
        }
        // Compared with the last frame rather than its successor, which wraps after 4294967295.
        const bool increases = parsed.Changes.empty() ? change.Frame == 1 : change.Frame > parsed.Changes.back().Frame;
        if (!increases) {
            error = where + (parsed.Changes.empty() ? " does not start at frame 1" : " goes back in frames");
            return false;
        }
        parsed.Changes.push_back(change);
    }
    // Blank lines after the end are accepted.
    while (!text.empty())
        if (!NextLine(text).empty()) {
            error = "the recording goes on after its 'end' line";
            return false;
        }
    recording = std::move(parsed);
    return true;
}

bool RemoveRecordingStart(const std::string& recordingFile, std::string& error) {
    const std::filesystem::path start = recordingFile + RecordingStartSuffix;
    // Looks at the link itself, not at what it points to; the removal below likewise takes only
    // the link.
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::symlink_status(start, ec).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::symlink) return true;
    // A false result without an error means the file had already gone, which is just as good.
    if (std::filesystem::remove(start, ec) || !ec) return true;
    error = "cannot remove the earlier recording's state file '" + start.string() + "': " + ec.message();
    return false;
}

bool LoadRecordingFile(const std::filesystem::path& path, Recording& recording, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadRegularFile(path, RecordingFileLimit, bytes, error)) return false;
    if (!ParseRecording({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, recording, error)) {
        error = "recording '" + path.string() + "' refused: " + error;
        return false;
    }
    return true;
}
