/*
 * Reads and writes whole regular files, giving the reason as text when it fails. A read hands its
 * bytes over only once all of them are in. A write goes to a temporary file beside the target:
 * Open follows links and creates it, Write fills it, and Commit or CommitAsNew flushes it to disk
 * and gives it its final name. Until that rename the earlier file is untouched, and Discard,
 * called at the latest by the destructor, removes a temporary that was not committed.
 */
#include "frontend/files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <new>

namespace fs = std::filesystem;

namespace {

std::string SystemReason(int code) { return std::strerror(code); }

// Why what lstat or fstat found cannot be read or replaced; empty for a regular file.
std::string NotARegularFile(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return {};
    return S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
}

// The file a path names once its symbolic links are followed (the last one may name a file that
// does not exist yet); false with the reason for a loop of links.
bool FollowLinks(fs::path path, fs::path& target, std::string& reason) {
    for (int hops = 0; hops < 40; ++hops) { // the system's own limit for a path
        struct stat info {};
        // A failed lstat ends the walk too, because a name that does not exist yet is a valid
        // target; Replaceable looks again and judges other failures.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = path;
            return true;
        }
        char link[4096];
        const ssize_t size = ::readlink(path.c_str(), link, sizeof link);
        // readlink cuts a long text silently and adds no NUL, so a result that fills the buffer
        // counts as too long.
        if (size < 0 || static_cast<std::size_t>(size) >= sizeof link) {
            reason = SystemReason(size < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const fs::path next(std::string(link, static_cast<std::size_t>(size)));
        // A relative link counts from the folder that holds it: /a/b linking to c leads to /a/c.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    reason = SystemReason(ELOOP);
    return false;
}

// Whether the target may be replaced: its folder exists and nothing but a regular file is there.
bool Replaceable(const fs::path& target, std::string& reason) {
    // A bare file name has an empty parent path, which stat cannot look up, so the current folder
    // stands in.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        reason = errno == ENOENT || errno == ENOTDIR ? "its folder " + folder.string() + " does not exist"
                                                     : SystemReason(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        reason = folder.string() + " is not a folder";
        return false;
    }
    // lstat does not follow links, so a link put at the target after FollowLinks ran is refused
    // rather than written through.
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
        reason = SystemReason(errno);
        return false;
    }
    reason = NotARegularFile(info);
    return reason.empty();
}

// A new file beside target, ".NAME.XXXXXX", of mode 0666 less the umask; -1 with errno.
int MakeTemporary(const fs::path& target, fs::path& temporary) {
    // Shared by all writers of the process, so two that open in the same nanosecond still differ.
    // The multiplier is odd, which gives different counts different products modulo 2^32.
    static std::atomic<uint32_t> counter{0};
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const auto mixed = static_cast<uint32_t>(now.tv_nsec) ^ (static_cast<uint32_t>(::getpid()) << 12) ^
                           (counter.fetch_add(1) * 2654435761u);
        // A dot, eight hex digits and the NUL fill the ten bytes exactly.
        char suffix[10];
        std::snprintf(suffix, sizeof suffix, ".%08x", mixed);
        std::string name = ".";
        name.append(target.filename().string()).append(suffix);
        temporary = folder / name;
        // O_EXCL makes creation itself the test for a free name, so the mixed number only has to
        // make clashes rare. A clash tries again; another error returns at once with open's errno.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

// bytes is replaced only on success; on failure it keeps what it held.
bool ReadRegularFile(const fs::path& path, const FileLimit& limit, std::vector<uint8_t>& bytes,
                     std::string& error) noexcept {
    const auto fail = [&](const std::string& reason) {
        // Building the message can itself run out of memory, and nothing may leave a noexcept
        // function; the result is still false, with an empty error.
        try {
            error = "cannot read " + path.string() + ": " + reason;
        } catch (...) {
            error.clear();
        }
        return false;
    };
    try {
        // A look before opening, so that no device is opened; and again at the open file, which
        // may have been swapped meanwhile.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return fail(SystemReason(errno));
        if (std::string reason = NotARegularFile(info); !reason.empty()) return fail(reason);
        // O_NONBLOCK keeps this from waiting for a writer if a FIFO has taken the file's place;
        // fstat then refuses it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return fail(SystemReason(errno));
        // Closes the descriptor on every later return, and when an allocation throws.
        struct Closer {
            int Fd;
            ~Closer() { ::close(Fd); }
        } closer{fd};
        if (::fstat(fd, &info) != 0) return fail(SystemReason(errno));
        if (std::string reason = NotARegularFile(info); !reason.empty()) return fail(reason);
        const std::string tooLarge = std::string("it is too large to be ") + limit.Noun;
        if (static_cast<uintmax_t>(info.st_size) > limit.MaxBytes) return fail(tooLarge);
        // One byte more than the limit shows a file that grew since fstat.
        std::vector<uint8_t> read(std::min(static_cast<std::size_t>(info.st_size), limit.MaxBytes) + 1);
        std::size_t total = 0;
        for (;;) {
            // With a limit of 1024 and a size of 100 the buffer holds 101, so an unchanged file
            // leaves a byte free and the next read returns 0. A growing file takes the buffer to
            // 202, 404, 808 and 1025; filling 1025 shows that it is over the limit.
            if (total == read.size()) {
                if (read.size() > limit.MaxBytes) return fail(tooLarge);
                read.resize(std::min(read.size() * 2, limit.MaxBytes + 1));
            }
            const ssize_t got = ::read(fd, read.data() + total, read.size() - total);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return fail(SystemReason(errno));
            if (got == 0) break;
            total += static_cast<std::size_t>(got);
        }
        if (total > limit.MaxBytes) return fail(tooLarge);
        read.resize(total);
        bytes = std::move(read);
        return true;
    } catch (const std::bad_alloc&) {
        return fail("there is not enough memory");
    } catch (...) {
        return fail("it could not be read");
    }
}

FileWriter::FileWriter(std::string label) noexcept : Label(std::move(label)) {}

FileWriter::~FileWriter() { Discard(); }

std::string FileWriter::Failure(const std::string& reason) const {
    const std::string name = Label.empty() ? Shown.string() : Label + " '" + Shown.string() + "'";
    return "cannot write " + name + ": " + reason;
}

std::string FileWriter::SystemFailure(int code) const { return Failure(SystemReason(code)); }

// LastReason keeps the bare reason, while error gets the full sentence. Failure names the file
// from Shown, so that must be set before.
void FileWriter::Refuse(std::string& error, const std::string& reason) noexcept {
    try {
        LastReason = reason;
        error = Failure(reason);
    } catch (...) { // no memory for the words: the failure stands without them
        error.clear();
    }
}

bool FileWriter::Open(const fs::path& path, std::string& error) noexcept {
    try {
        // Reopening a writer drops what an earlier Open left uncommitted.
        Discard();
        Shown = path;
        std::string reason;
        if (!FollowLinks(path, Target, reason) || !Replaceable(Target, reason)) {
            Refuse(error, reason);
            return false;
        }
        const int fd = MakeTemporary(Target, Temporary);
        if (fd < 0) {
            // No file of ours has this name, so it is forgotten; otherwise Discard would unlink
            // someone else's.
            Temporary.clear();
            Refuse(error, SystemReason(errno));
            return false;
        }
        File = ::fdopen(fd, "wb");
        if (!File) {
            // Saved at once, because close and Discard may change errno.
            const int code = errno;
            ::close(fd);
            Discard();
            Refuse(error, SystemReason(code));
            return false;
        }
        return true;
    } catch (...) {
        Discard();
        error = "cannot write " + path.string();
        return false;
    }
}

bool FileWriter::Write(std::span<const uint8_t> bytes, std::string& error) noexcept {
    if (!File) return false;
    // Cleared so that an old code is not taken for this failure's reason; EIO stands in when none
    // is set. Flushing here makes a full disk show in this call.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), File) != bytes.size() || std::fflush(File) != 0) {
        Refuse(error, SystemReason(errno ? errno : EIO));
        return false;
    }
    return true;
}

// Needs an open File and leaves it null whatever the result. The sync comes before the rename so
// that after a crash the final name does not stand for data that never reached the disk.
bool FileWriter::Flushed(std::string& error) noexcept {
    errno = 0;
    bool ok = std::fflush(File) == 0 && ::fsync(::fileno(File)) == 0;
    int code = errno;
    // The stream must be closed even after a failed flush, but its error counts only if there was
    // none before, so the first reason is the one reported.
    if (std::fclose(File) != 0 && ok) {
        ok = false;
        code = errno;
    }
    File = nullptr;
    if (!ok) {
        Refuse(error, SystemReason(code ? code : EIO));
        Discard();
    }
    return ok;
}

bool FileWriter::Commit(std::string& error) noexcept {
    if (!File) return false;
    try {
        if (!Flushed(error)) return false;
        std::string reason;
        // What is at the path is looked at again: it may have become a FIFO or a folder since.
        if (!Replaceable(Target, reason)) {
            Refuse(error, reason);
            Discard();
            return false;
        }
        // Replaces the target in one step, so a reader finds either the old file or the new one.
        // This works because the temporary is in the same folder, hence on the same file system.
        if (std::rename(Temporary.c_str(), Target.c_str()) != 0) {
            Refuse(error, SystemReason(errno));
            Discard();
            return false;
        }
        // The temporary name no longer exists; clearing it leaves the destructor nothing to
        // unlink.
        Temporary.clear();
        return true;
    } catch (...) {
        Discard();
        error = "cannot write " + Shown.string();
        return false;
    }
}

// Taken keeps the temporary, so the caller can try again with another name; File is already closed
// then and the flush is skipped. That is why the first test looks at Temporary and not at File.
// The path is used as given, without following links, and must be on the temporary's file system.
FileWriter::NewName FileWriter::CommitAsNew(const fs::path& path, std::string& error) noexcept {
    if (Temporary.empty()) return NewName::Failed;
    try {
        Shown = path;
        if (File && !Flushed(error)) return NewName::Failed;
        // Renamed only where no name is: nothing that is there is ever replaced. A file system
        // that cannot rename so gets a hard link, made only where no name is, too.
        bool moved = ::renameat2(AT_FDCWD, Temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
        if (!moved && (errno == EINVAL || errno == ENOSYS) && ::link(Temporary.c_str(), path.c_str()) == 0) {
            ::unlink(Temporary.c_str());
            moved = true;
        }
        if (!moved) {
            // errno comes from the rename or, where that is not supported, from the link; both
            // report an existing name this way.
            if (errno == EEXIST) return NewName::Taken;
            Refuse(error, SystemReason(errno));
            Discard();
            return NewName::Failed;
        }
        Temporary.clear();
        return NewName::Done;
    } catch (...) {
        Discard();
        error = "cannot write " + path.string();
        return NewName::Failed;
    }
}

// Resets both members, so repeated calls do nothing more. The result of fclose is ignored because
// the contents are being thrown away.
void FileWriter::Discard() noexcept {
    if (File) std::fclose(File);
    File = nullptr;
    if (!Temporary.empty()) ::unlink(Temporary.c_str());
    Temporary.clear();
}

// Stops at the first step that fails, whose reason stays in error; the writer's destructor then
// clears up.
bool WriteRegularFile(const fs::path& path, std::span<const uint8_t> bytes, std::string& error) noexcept {
    FileWriter writer;
    return writer.Open(path, error) && writer.Write(bytes, error) && writer.Commit(error);
}
