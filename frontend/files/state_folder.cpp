/*
 * Builds the paths of a cartridge's state files and reads and writes whole files on top of
 * safe_file. StateFolder and SlotFile only compose paths; missing folders are made when
 * WriteFileWhole writes there.
 */
#include "frontend/files/state_folder.h"

#include <system_error>

#include "frontend/files/safe_file.h"
#include "frontend/files/state_file.h"

// The limit in safe_file.h is a plain number, so a change of the state format's size stops the
// build here until both agree.
static_assert(StateFileLimit.MaxBytes == StateFileFormat::Size, "a state file is exactly this long");

namespace {

constexpr FileLimit StateOrRecordingLimit{RecordingFileLimit.MaxBytes, "a state or a recording"};

} // namespace

std::filesystem::path StateFolder(const std::filesystem::path& dataHome, const std::string& cartridgeFileName,
                                  const Sha256Digest& cartridge) {
    return dataHome / "Tenbrook" / "states" / (cartridgeFileName + "-" + HexOf(cartridge).substr(0, 8));
}

std::filesystem::path SlotFile(const std::filesystem::path& folder, int slot) {
    return folder / ("slot-" + std::to_string(slot) + ".state");
}

bool WriteFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
    // WriteRegularFile needs an existing folder, so it is made first; a bare file name has no
    // parent to make.
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) {
            error = "cannot write " + path.string() + ", no folder " + path.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    return WriteRegularFile(path, bytes, error);
}

bool ReadFileWhole(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
    return ReadRegularFile(path, StateOrRecordingLimit, bytes, error);
}

bool ReadStateFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
    return ReadRegularFile(path, StateFileLimit, bytes, error);
}
