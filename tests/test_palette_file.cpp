// Palette files of every awkward kind: a regular file of at most 1024 bytes, and never a block.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "frontend/files/palette_file.h"

namespace {

namespace fs = std::filesystem;

// Checks ReadPaletteFile against real files made in a temporary directory that each test gets for
// itself. SetUp fills the table with 0x5A, a test creates a file and passes its path to Read, and
// the test then compares the returned count and the table's bytes. The marker value is what shows
// that a refused file left the table untouched, so a test that reads several files into it must
// refill it wherever an earlier read may have written.
class PaletteFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string and
        // becomes the real path.
        std::string pattern = (fs::temp_directory_path() / "tenbrook-palette-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        std::fill(std::begin(table), std::end(table), uint8_t{0x5A});
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path WriteFile(const char* name, std::size_t size) {
        const fs::path path = dir / name;
        std::string bytes(size, '\0');
        // Neighbouring bytes differ, so shifted data would show: offsets 0, 1 and 2 hold 1, 8 and
        // 15, and offset 37 wraps from 260 to 4.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Reads on a worker so that a reader that blocks fails the test instead of hanging it.
    std::size_t Read(const fs::path& path) {
        auto result = std::async(std::launch::async,
                                 [&] { return ReadPaletteFile(path.c_str(), table, sizeof table); });
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "reading " << path << " blocked";
            // Returning here would still hang, because the destructor of a future from std::async
            // waits for its worker.
            std::abort();
        }
        return result.get();
    }
    fs::path dir;
    uint8_t table[1024];
};

// A file longer than a palette is no palette: it changes nothing.
TEST_F(PaletteFiles, RegularFilesOfUpTo1024BytesAreReadAndAShortOneLeavesTheRest) {
    // Size 10 gives bytes 1 to 64 in the first ten entries and 0x5A after them; 1025 must leave
    // all 1024 entries at 0x5A.
    for (auto [size, expected] : {std::pair<std::size_t, std::size_t>{0, 0}, {10, 10}, {1024, 1024}, {1025, 0}, {5000, 0}}) {
        std::fill(std::begin(table), std::end(table), uint8_t{0x5A});
        EXPECT_EQ(Read(WriteFile("colors.pal", size)), expected) << size;
        for (std::size_t i = 0; i < sizeof table; ++i)
            ASSERT_EQ(table[i], i < expected ? static_cast<uint8_t>(i * 7 + 1) : 0x5A) << size << " @" << i;
    }
}

TEST_F(PaletteFiles, AHugeSparseFileIsRefusedWithoutReadingIt) {
    const fs::path path = dir / "huge.pal";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Extends the file to 6 GiB without writing data; the off_t operand keeps the shift from
    // overflowing an int.
    ASSERT_EQ(::ftruncate(fd, off_t{6} << 30), 0);
    ::close(fd);
    EXPECT_EQ(Read(path), 0u);
    for (uint8_t b : table) ASSERT_EQ(b, 0x5A);
}

TEST_F(PaletteFiles, NothingButARegularReadableFileIsRead) {
    // With no writer, a plain blocking open of this pipe for reading would never return, which
    // Read's time limit turns into a failure.
    const fs::path fifo = dir / "fifo.pal";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path locked = WriteFile("locked.pal", 1024);
    fs::permissions(locked, fs::perms::none);
    const bool root = ::geteuid() == 0;
    for (const fs::path& path : {dir / "missing.pal", dir, fifo, fs::path("/dev/zero"), locked}) {
        // The filesystem user ID belongs to the thread, and Read's worker inherits it on creation,
        // so it must change before the call and be restored after it.
        if (root && path == locked) ::setfsuid(65534); // root reads any file; check as a plain user
        EXPECT_EQ(Read(path), 0u) << path;
        if (root && path == locked) ::setfsuid(0);
    }
    for (uint8_t b : table) ASSERT_EQ(b, 0x5A);
}

} // namespace
