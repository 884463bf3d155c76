#include "frontend/files/state_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

std::filesystem::path DataHome(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && *xdgDataHome && std::filesystem::path(xdgDataHome).is_absolute()) return xdgDataHome;
    if (home && *home) return std::filesystem::path(home) / ".local" / "share";
    return {};
}

std::filesystem::path StateFolder(const std::filesystem::path& dataHome, const std::string& cartridgeFileName,
                                  const Sha256Digest& cartridge) {
    return dataHome / "Tenbrook" / "states" / (cartridgeFileName + "-" + HexOf(cartridge).substr(0, 8));
}

std::filesystem::path SlotFile(const std::filesystem::path& folder, int slot) {
    return folder / ("slot-" + std::to_string(slot) + ".state");
}

namespace {

bool Fail(std::string& error, const std::string& what, int code) {
    error = what + ": " + std::strerror(code);
    return false;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool WriteFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& error) {
    std::error_code ec;
    // A bare file name is one in the working directory.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::filesystem::create_directories(folder, ec);
    if (ec) return Fail(error, "cannot write " + path.string() + ", no folder " + folder.string(), ec.value());
    std::string name = ".";
    name += path.filename().string();
    name += ".XXXXXX"; // mkstemp's pattern
    std::string temporary = (folder / name).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return Fail(error, "cannot write " + path.string(), errno);
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int code = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return Fail(error, "cannot write " + path.string(), code);
    }
    return true;
}

bool ReadFileWhole(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot read " + path.string(), errno ? errno : ENOENT);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return Fail(error, "cannot read " + path.string(), EIO);
    return true;
}
