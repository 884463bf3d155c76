// Cartridge files of every awkward kind: each gets its fixed message, and none blocks the loader.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "bus/bank_schemes.h"
#include "bus/cartridge.h"
#include "tenbrook/console.h"
#include "core/host.h"
#include "core/machine.h"
#include "frontend/input/key_map.h"
#include "test_carts_support.h"
#include "test_host_support.h"

namespace {

namespace fs = std::filesystem;

using RecordingHost = MessageRecordingHost;

constexpr const char* NotFound = "File not found!";
constexpr const char* Unsupported = "Unsupported ROM size!";

// A size of 0 still creates the file, empty.
void WriteFile(const fs::path& path, std::size_t size, uint8_t fill = 0xEA) {
    std::ofstream(path, std::ios::binary) << std::string(size, static_cast<char>(fill));
}

class CartridgeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMachineForTesting();
        SetHost(&host);
        // mkdtemp replaces the X's in the string's own buffer, so dir can be taken from pattern
        // only after the call.
        std::string pattern = (fs::temp_directory_path() / "tenbrook-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // host is a member and is destroyed with the fixture after TearDown, so the global pointer
        // to it goes first. The error_code forms below keep a failed clean-up from throwing.
        SetHost(nullptr);
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, ignored);
        fs::remove_all(dir, ignored);
    }

    // Loads on a worker thread so that a loader that blocks fails the test instead of hanging it;
    // `release` unblocks such a loader (for a FIFO: opening its writing end).
    int LoadWithoutBlocking(const fs::path& path, const std::function<void()>& release = {}) {
        // The get() at the end waits for the worker however long it takes, so after a timeout a
        // stuck loader must be released or the test would hang there. That wait also keeps path,
        // captured by reference, valid while the worker uses it.
        auto result = std::async(std::launch::async, [&] { return LoadCartridge(path.c_str()); });
        if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "LoadCartridge blocked on " << path;
            if (release) release();
        }
        return result.get();
    }

    RecordingHost host;
    fs::path dir;
};

// make builds the file inside dir and returns the path to load; message is the one text the host
// must then have received.
struct FileCase {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;
    const char* message;
};

TEST_F(CartridgeFiles, AwkwardFilesGetTheirMessage) {
    // A missing path and things that are not regular files give NotFound; regular files of a wrong
    // size give Unsupported, such as 16385 bytes, one more than 16 KB.
    const FileCase cases[] = {
        {"missing", [](const fs::path& d) { return d / "absent.bin"; }, NotFound},
        {"directory", [](const fs::path& d) { fs::create_directory(d / "dir.bin"); return d / "dir.bin"; }, NotFound},
        {"dangling symlink", [](const fs::path& d) { fs::create_symlink(d / "gone", d / "link.bin"); return d / "link.bin"; }, NotFound},
        {"character device", [](const fs::path&) { return fs::path("/dev/zero"); }, NotFound},
        {"empty", [](const fs::path& d) { WriteFile(d / "empty.bin", 0); return d / "empty.bin"; }, Unsupported},
        {"short", [](const fs::path& d) { WriteFile(d / "short.bin", 2047); return d / "short.bin"; }, Unsupported},
        {"one byte over", [](const fs::path& d) { WriteFile(d / "over.bin", 16385); return d / "over.bin"; }, Unsupported},
        {"multi-gigabyte sparse", [](const fs::path& d) {
             const fs::path p = d / "huge.bin";
             WriteFile(p, 4096);
             // Growing the file writes no data, so the 6 GB cost hardly any disk space where
             // sparse files are supported. The shift is made in uintmax_t because 6 << 30 does not
             // fit a 32-bit int.
             fs::resize_file(p, (std::uintmax_t{6} << 30) + 4096);
             return p;
         }, Unsupported},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.Messages.clear();
        const fs::path path = c.make(dir);
        EXPECT_EQ(LoadWithoutBlocking(path), 1);
        EXPECT_EQ(host.Messages, std::vector<std::string>{c.message});
    }
}

TEST_F(CartridgeFiles, SymlinkToACartridgeLoadsIt) {
    WriteFile(dir / "real.bin", 4096);
    fs::create_symlink(dir / "real.bin", dir / "link.bin");
    EXPECT_EQ(LoadWithoutBlocking(dir / "link.bin"), 0);
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(Machine.Cart.BankScheme, BankNone);
}

// Opening a FIFO for reading waits for a writer; the loader must not, and must leave the loaded
// cartridge as it was.
TEST_F(CartridgeFiles, FifoWithoutWriterIsRejectedAtOnce) {
    WriteFile(dir / "good.bin", 8192, 0x11);
    ASSERT_EQ(LoadCartridge((dir / "good.bin").c_str()), 0);
    const uint16_t pc = Machine.Cpu.PC;
    // A marker: a rejected load must leave this 7 in place, as it must the 0x11 bytes, the bank
    // scheme and the PC of the good cartridge.
    Machine.TraceIndex = 7;
    const fs::path fifo = dir / "fifo.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // Opening the writing end gives a reader waiting in open() its partner, and closing it at once
    // gives that reader the end of the file. With O_NONBLOCK the open fails instead of waiting
    // when no reader is there, hence the check of fd.
    const int result = LoadWithoutBlocking(fifo, [&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host.Messages, (std::vector<std::string>{NotFound}));
    EXPECT_EQ(Machine.Cart.BankScheme, BankF8);
    EXPECT_EQ(Machine.Cpu.PC, pc);
    EXPECT_EQ(Machine.TraceIndex, 7u);
    EXPECT_EQ(AddressSpace[0x1000], 0x11);
    EXPECT_EQ(RomImage[8191], 0x11);
}

// As root, permission bits alone do not stop a read: checks run with an unprivileged file-system
// identity for the duration of the load.
TEST_F(CartridgeFiles, UnreadableFileIsNotFound) {
    const fs::path path = dir / "locked.bin";
    WriteFile(path, 4096);
    fs::permissions(path, fs::perms::none);
    const bool root = ::geteuid() == 0;
    // Moving the file-system user id away from 0 also takes away root's power to pass over
    // permission bits. It acts on the calling thread, where the load runs too, and is put back
    // before TearDown has to remove the folder.
    if (root) ::setfsuid(65534);
    const int result = LoadCartridge(path.c_str());
    if (root) ::setfsuid(0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host.Messages, (std::vector<std::string>{NotFound}));
}

// A rejected file loaded in the middle of a game changes nothing the game runs on: the frames and
// the sound after it are those of a run that was never interrupted.
class RejectedLoadDuringAGame : public carts_test::CartridgeRun {
protected:
    struct Output {
        std::vector<uint8_t> pictures, sound;
        std::vector<RunStatus> statuses;
    };
    Output Play(int frames) {
        Output out;
        for (int f = 0; f < frames; ++f) {
            out.statuses.push_back(Frame());
            // The end is reached by adding a size in bytes to a pixel pointer, which is right only
            // while a pixel is one byte.
            out.pictures.insert(out.pictures.end(), &surface.Pixels[0][0], &surface.Pixels[0][0] + sizeof surface.Pixels);
            out.sound.insert(out.sound.end(), LastFrame.Samples.begin(), LastFrame.Samples.end());
        }
        return out;
    }
};

TEST_F(RejectedLoadDuringAGame, GameGoesOnAsIfUndisturbed) {
    struct Case {
        const char* game;
        BankHandler scheme;
        std::size_t rejectedSize;
    };
    // One cartridge without bank switching and one with BankF8, so that a load that disturbed the
    // scheme or the current bank would show.
    const Case cases[] = {{"game", BankNone, 3000}, {"long_bankswitch", BankF8, 12288}};
    constexpr int Before = 45, After = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        ClearMachineForTesting();
        Start(c.game);
        ApplyKeyDown(VirtualKey::Right); // left joystick right: the game's state moves
        Frames(Before);
        const Output undisturbed = Play(After);

        ClearMachineForTesting();
        // The pictures are compared byte by byte, so the second run must not start from what the
        // first left on the surface.
        std::memset(surface.Pixels, 0, sizeof surface.Pixels);
        Start(c.game);
        ASSERT_EQ(Machine.Cart.BankScheme, c.scheme);
        ApplyKeyDown(VirtualKey::Right);
        Frames(Before);
        const std::vector<uint8_t> block(MemoryBlock, MemoryBlock + MemoryBlockSize);
        const uint32_t sum = Machine.Cart.RomChecksum;
        const uint16_t pc = Machine.Cpu.PC;
        const uint32_t trace = Machine.TraceIndex;

        // The process id in the name keeps test processes running side by side from sharing the
        // file.
        const fs::path rejected = fs::path(::testing::TempDir()) / ("tenbrook-rejected-" + std::to_string(::getpid()) + ".bin");
        std::ofstream(rejected, std::ios::binary) << std::string(c.rejectedSize, '\x02'); // JAM everywhere
        EXPECT_EQ(Console::LoadFile(rejected.c_str()).Outcome, LoadOutcome::UnsupportedSize);
        fs::remove(rejected);
        // Compared inside EXPECT_TRUE, so that a mismatch does not print the contents of both
        // blocks; the pictures and the sound below are treated alike.
        EXPECT_TRUE(std::vector<uint8_t>(MemoryBlock, MemoryBlock + MemoryBlockSize) == block);
        EXPECT_EQ(Machine.Cart.RomChecksum, sum);
        EXPECT_EQ(Machine.Cart.BankScheme, c.scheme);
        EXPECT_EQ(Machine.Cpu.PC, pc);
        EXPECT_EQ(Machine.TraceIndex, trace);

        // These are frames 46 to 105 of the second run, set against the same frames of the first:
        // the rejected load is the one thing that differs between the runs.
        const Output resumed = Play(After);
        EXPECT_EQ(resumed.statuses, undisturbed.statuses);
        EXPECT_TRUE(resumed.pictures == undisturbed.pictures);
        EXPECT_TRUE(resumed.sound == undisturbed.sound);
    }
}

} // namespace
