// The reader and writer of every file besides cartridges, against every kind of thing a path can
// name: each read and write either does its work or refuses with the file and the reason, never
// blocks, and never replaces anything but a regular file. Writes go only into the test's own
// temporary folder; /dev/zero is only ever read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/files/safe_file.h"
#include "frontend/files/state_folder.h"

namespace {

namespace fs = std::filesystem;

std::span<const uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What lstat says a path is, to see that a refused write left it as it was.
enum class Kind { Missing, Regular, Link, Folder, Fifo, Device };

Kind KindOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return Kind::Missing;
    if (S_ISLNK(info.st_mode)) return Kind::Link;
    if (S_ISREG(info.st_mode)) return Kind::Regular;
    if (S_ISDIR(info.st_mode)) return Kind::Folder;
    if (S_ISFIFO(info.st_mode)) return Kind::Fifo;
    return Kind::Device;
}

class SafeFiles : public ::testing::Test {
public: // the cases' makers take the fixture
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tenbrook-safe-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path Regular(const std::string& name, std::string_view bytes = "old") const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    // A character device of the test's own (the numbers of /dev/null); empty where none can be
    // made (not root).
    fs::path Device(const std::string& name) const {
        const fs::path path = dir / name;
        return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 ? path : fs::path();
    }
    fs::path Fifo(const std::string& name) const {
        const fs::path path = dir / name;
        EXPECT_EQ(::mkfifo(path.c_str(), 0666), 0);
        return path;
    }
    // Runs work on a worker: work that blocks fails the test instead of hanging it, once the
    // other end of a FIFO at path is opened to let it go.
    static bool WithoutBlocking(const fs::path& path, const std::function<bool()>& work) {
        auto done = std::async(std::launch::async, work);
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "blocked on " << path;
            for (const int mode : {O_RDONLY, O_WRONLY}) {
                const int fd = ::open(path.c_str(), mode | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        }
        return done.get();
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    fs::path dir;
};

struct PathCase {
    const char* Name;
    std::function<fs::path(const SafeFiles&)> Make; // an empty path: cannot be made here, skipped
    const char* ReadRefusal;  // nullptr: the read gives "old"
    const char* WriteRefusal; // nullptr: the write succeeds; "" for a path never written to
};

// Each kind of path read as a state and written whole and streamed.
TEST_F(SafeFiles, EveryKindOfPathIsReadAndWrittenOrRefusedWithItsReason) {
    const PathCase cases[] = {
        {"a regular file", [](const SafeFiles& t) { return t.Regular("plain.state"); }, nullptr, nullptr},
        {"a link to a regular file",
         [](const SafeFiles& t) {
             fs::create_symlink(t.Regular("real.state"), t.dir / "link.state");
             return t.dir / "link.state";
         },
         nullptr, nullptr},
        {"a link to a missing file",
         [](const SafeFiles& t) {
             fs::create_symlink("absent.state", t.dir / "dangling.state");
             return t.dir / "dangling.state";
         },
         "No such file", nullptr},
        {"a missing file", [](const SafeFiles& t) { return t.dir / "new.state"; }, "No such file", nullptr},
        {"a missing folder", [](const SafeFiles& t) { return t.dir / "none" / "deeper" / "x.state"; }, "No such file",
         "does not exist"},
        {"a file in place of the folder", [](const SafeFiles& t) { return t.Regular("file") / "x.state"; },
         "Not a directory", "is not a folder"},
        {"a folder", [](const SafeFiles& t) {
             fs::create_directory(t.dir / "folder.state");
             return t.dir / "folder.state";
         }, "it is a folder", "it is a folder"},
        {"a FIFO", [](const SafeFiles& t) { return t.Fifo("fifo.state"); }, "it is not a regular file",
         "it is not a regular file"},
        {"a character device", [](const SafeFiles& t) { return t.Device("device.state"); }, "it is not a regular file",
         "it is not a regular file"},
        {"a link to a FIFO",
         [](const SafeFiles& t) {
             fs::create_symlink(t.Fifo("fifo2"), t.dir / "fifo-link.state");
             return t.dir / "fifo-link.state";
         },
         "it is not a regular file", "it is not a regular file"},
        {"a link to /dev/zero",
         [](const SafeFiles& t) {
             fs::create_symlink("/dev/zero", t.dir / "zero.state");
             return t.dir / "zero.state";
         },
         "it is not a regular file", ""},
        {"a file one byte longer than a state",
         [](const SafeFiles& t) { return t.Regular("long.state", std::string(StateFileLimit.MaxBytes + 1, 's')); },
         "it is too large to be a state", nullptr},
        {"a sparse file of 6 GB",
         [](const SafeFiles& t) {
             const fs::path p = t.Regular("huge.state");
             fs::resize_file(p, std::uintmax_t{6} << 30);
             return p;
         },
         "it is too large to be a state", nullptr},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const bool streamed : {false, true}) {
            fs::remove_all(dir);
            fs::create_directories(dir);
            const fs::path path = c.Make(*this);
            if (path.empty()) {
                std::printf("skipped %s: it cannot be made here\n", c.Name);
                break;
            }
            std::vector<uint8_t> bytes;
            std::string error;
            const bool read = WithoutBlocking(path, [&] { return ReadStateFile(path, bytes, error); });
            if (c.ReadRefusal) {
                EXPECT_FALSE(read);
                EXPECT_NE(error.find("cannot read " + path.string() + ": "), std::string::npos) << error;
                EXPECT_NE(error.find(c.ReadRefusal), std::string::npos) << error;
            } else {
                EXPECT_TRUE(read) << error;
                EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
            }

            if (c.WriteRefusal && !*c.WriteRefusal) continue; // a system path: never written
            const Kind before = KindOf(path);
            const std::size_t entries = Entries();
            const bool written = WithoutBlocking(path, [&] {
                if (!streamed) return WriteRegularFile(path, BytesOf("new"), error);
                FileWriter writer("state file");
                return writer.Open(path, error) && writer.Write(BytesOf("ne"), error) &&
                       writer.Write(BytesOf("w"), error) && writer.Commit(error);
            });
            if (c.WriteRefusal) {
                EXPECT_FALSE(written);
                EXPECT_NE(error.find(c.WriteRefusal), std::string::npos) << error;
                EXPECT_NE(error.find(path.string()), std::string::npos) << error;
                if (streamed) {
                    EXPECT_NE(error.find("cannot write state file '"), std::string::npos) << error;
                }
                EXPECT_EQ(KindOf(path), before) << "the path was replaced";
                EXPECT_EQ(Entries(), entries) << "a temporary file stayed";
            } else {
                EXPECT_TRUE(written) << error;
                EXPECT_EQ(Contents(path), "new");
                EXPECT_EQ(KindOf(path), before == Kind::Missing ? Kind::Regular : before) << "a link was replaced";
                EXPECT_EQ(Entries(), entries + (before == Kind::Missing || path.filename() == "dangling.state"))
                    << "a temporary file stayed";
            }
        }
    }
}

// One mode for every file: what the umask leaves of 0666, as for any new file, whatever the
// file it replaces had.
TEST_F(SafeFiles, WrittenFilesGet0666LessTheUmask) {
    const fs::path path = Regular("mode.state");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}, {002, 0664}}) {
        const mode_t previous = ::umask(mask);
        std::string error;
        const bool whole = WriteRegularFile(path, BytesOf("m"), error);
        struct stat info {};
        ::stat(path.c_str(), &info);
        const bool folders = WriteFileWhole(dir / "made" / "slot-1.state", BytesOf("m"), error);
        struct stat slot {};
        ::stat((dir / "made" / "slot-1.state").c_str(), &slot);
        ::umask(previous);
        ASSERT_TRUE(whole && folders) << error;
        EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mask;
        EXPECT_EQ(slot.st_mode & 07777, mode) << std::oct << mask;
    }
}

// A streamed file shows under its name only once committed: one discarded, or given up by its
// writer, leaves nothing; one whose path became a FIFO meanwhile is not renamed onto it.
TEST_F(SafeFiles, AStreamedFileIsAllOrNothing) {
    const fs::path path = dir / "out.wav";
    std::string error;
    {
        FileWriter writer("WAV file");
        ASSERT_TRUE(writer.Open(path, error)) << error;
        ASSERT_TRUE(writer.Write(BytesOf("half"), error)) << error;
        EXPECT_EQ(Entries(), 1u); // the temporary file
    }
    EXPECT_EQ(Entries(), 0u);
    FileWriter writer("WAV file");
    ASSERT_TRUE(writer.Open(path, error)) << error;
    ASSERT_TRUE(writer.Write(BytesOf("half"), error)) << error;
    writer.Discard();
    EXPECT_EQ(Entries(), 0u);

    ASSERT_TRUE(writer.Open(path, error)) << error;
    ASSERT_TRUE(writer.Write(BytesOf("whole"), error)) << error;
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(writer.Commit(error));
    EXPECT_NE(error.find("cannot write WAV file '" + path.string() + "': it is not a regular file"), std::string::npos)
        << error;
    EXPECT_EQ(KindOf(path), Kind::Fifo);
    EXPECT_EQ(Entries(), 1u);
}

// Through a link into another folder, the temporary file is made beside the file the link names,
// so that the rename stays on its file system, and the link stays a link.
TEST_F(SafeFiles, ALinkIntoAnotherFolderReplacesTheFileItNames) {
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    std::ofstream(dir / "b" / "real.rec") << "old";
    fs::create_symlink("../b/real.rec", dir / "a" / "link.rec");
    std::string error;
    ASSERT_TRUE(WriteRegularFile(dir / "a" / "link.rec", BytesOf("new"), error)) << error;
    EXPECT_EQ(KindOf(dir / "a" / "link.rec"), Kind::Link);
    EXPECT_EQ(Contents(dir / "b" / "real.rec"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "a"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "b"), fs::directory_iterator()), 1);

    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    EXPECT_FALSE(WriteRegularFile(dir / "loop1", BytesOf("x"), error));
    EXPECT_NE(error.find("cannot write " + (dir / "loop1").string()), std::string::npos) << error;
    EXPECT_EQ(KindOf(dir / "loop1"), Kind::Link);
}

// A new name is never taken from a file that is there: the screenshots' -2, -3, ...
TEST_F(SafeFiles, CommitAsNewTakesOnlyAFreeName) {
    const fs::path taken = Regular("shot.png", "kept");
    std::string error;
    FileWriter writer;
    ASSERT_TRUE(writer.Open(taken, error)) << error;
    ASSERT_TRUE(writer.Write(BytesOf("picture"), error)) << error;
    EXPECT_EQ(writer.CommitAsNew(taken, error), FileWriter::NewName::Taken);
    EXPECT_EQ(writer.CommitAsNew(dir / "shot-2.png", error), FileWriter::NewName::Done) << error;
    EXPECT_EQ(Contents(taken), "kept");
    EXPECT_EQ(Contents(dir / "shot-2.png"), "picture");
    EXPECT_EQ(Entries(), 2u);

    FileWriter elsewhere;
    ASSERT_TRUE(elsewhere.Open(dir / "other.png", error)) << error;
    EXPECT_EQ(elsewhere.CommitAsNew(dir / "none" / "other.png", error), FileWriter::NewName::Failed);
    EXPECT_NE(error.find((dir / "none" / "other.png").string()), std::string::npos) << error;
    EXPECT_FALSE(elsewhere.Reason().empty());
    EXPECT_EQ(Entries(), 2u) << "a temporary file stayed";
}

// Each format's own limit: exactly the limit reads, a byte more is refused in the format's words.
TEST_F(SafeFiles, EachFormatHasItsOwnSizeLimit) {
    for (const FileLimit& limit : {StateFileLimit, PaletteFileLimit, RecordingFileLimit}) {
        SCOPED_TRACE(limit.Noun);
        const fs::path path = Regular("limit", std::string(limit.MaxBytes, 'x'));
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(ReadRegularFile(path, limit, bytes, error)) << error;
        EXPECT_EQ(bytes.size(), limit.MaxBytes);
        std::ofstream(path, std::ios::app) << 'x';
        EXPECT_FALSE(ReadRegularFile(path, limit, bytes, error));
        EXPECT_NE(error.find(std::string("it is too large to be ") + limit.Noun), std::string::npos) << error;
    }
    EXPECT_EQ(StateFileLimit.MaxBytes, 9451u);
}

} // namespace
