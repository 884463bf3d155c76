// Every file the program reads or writes besides cartridges (states, recordings, pictures, sound,
// palettes, the desktop's folder list) goes through these: a read takes only a regular file no
// larger than its format can be, and never waits on a FIFO or a device; a write goes to a
// temporary file in the target's folder and is renamed onto the target only when that is missing
// or a regular file, so a device, a FIFO or a folder at the path stays as it was, and a failed
// write leaves no partial file. Nothing here throws: every refusal is a message that names the
// file and says why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// The largest file a format can be, and what the format is called in "it is too large to be ...".
struct FileLimit {
    std::size_t MaxBytes;
    const char* Noun;
};

inline constexpr FileLimit StateFileLimit{9451, "a state"};
inline constexpr FileLimit RecordingFileLimit{std::size_t{64} << 20, "a recording"};
inline constexpr FileLimit PaletteFileLimit{1024, "a palette"};
inline constexpr FileLimit UserDirsFileLimit{std::size_t{64} << 10, "a list of folders"};

// The whole of a regular file (a symbolic link is followed) of at most limit.MaxBytes. False with
// "cannot read PATH: REASON" in error: missing, unreadable, "it is a folder", "it is not a regular
// file", "it is too large to be a state".
bool ReadRegularFile(const std::filesystem::path& path, const FileLimit& limit, std::vector<uint8_t>& bytes,
                     std::string& error) noexcept;

// A file written under a temporary name beside its target and renamed onto it at Commit; the
// target's folder must exist. The file gets 0666 less the umask, as a new file does. Destroying
// a writer that was not committed removes the temporary file.
class FileWriter {
public:
    // label says what the file is in messages: "cannot write LABEL 'PATH': ..."; empty, "cannot
    // write PATH: ...".
    explicit FileWriter(std::string label = {}) noexcept;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Checks what is at path (through symbolic links) and makes the temporary file; false with the
    // reason in error when path names a folder, a device, a FIFO or a folder that does not exist.
    bool Open(const std::filesystem::path& path, std::string& error) noexcept;
    bool IsOpen() const noexcept { return File != nullptr; }
    // The temporary file, for writers that take a stream (PNG, WAV); null when not open.
    std::FILE* Stream() const noexcept { return File; }
    // Appends bytes and hands them to the system at once, so a full disk shows at this write.
    bool Write(std::span<const uint8_t> bytes, std::string& error) noexcept;
    // Syncs the temporary file to the disk and renames it onto the target, looked at again first;
    // false (and no file left) with the reason in error.
    bool Commit(std::string& error) noexcept;
    // Commit under another name in the same folder that must not exist yet; Taken when it does
    // (the file stays open for the next name), Failed when the write failed (no file left).
    enum class NewName { Done, Taken, Failed };
    NewName CommitAsNew(const std::filesystem::path& path, std::string& error) noexcept;
    // Closes and removes the temporary file.
    void Discard() noexcept;
    // The message for a failure that a stream writer (PNG, WAV) found, with the reason given.
    std::string Failure(const std::string& reason) const;
    // The same with the system's reason for code (an errno value).
    std::string SystemFailure(int code) const;
    // The reason of the last failure alone, for a message that names the file its own way.
    const std::string& Reason() const noexcept { return LastReason; }

private:
    bool Flushed(std::string& error) noexcept;
    void Refuse(std::string& error, const std::string& reason) noexcept;

    std::string Label;
    std::filesystem::path Target;    // the file the path names, through its symbolic links
    std::filesystem::path Shown;     // the path as given, for messages
    std::filesystem::path Temporary; // empty when there is none
    std::FILE* File = nullptr;
    std::string LastReason;
};

// The whole file written at once through a FileWriter: false with "cannot write PATH: REASON".
bool WriteRegularFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) noexcept;
