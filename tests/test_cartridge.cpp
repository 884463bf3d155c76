/*
 * Checks cartridge loading: size and byte sum choose the bank scheme, which decides the starting
 * window, and the reset vector seen there gives the PC. BuildImage makes images of a wanted size
 * and sum, WriteFile stores them for LoadCartridge, and the outcome is read back from Machine,
 * RomImage and AddressSpace. Calls to the host are logged in RecordedHost.Calls and compared with
 * LoadCalls. The failure fixtures first load a good cartridge, disturb it as play would and take a
 * snapshot, then clear the log so that only the failing load is judged.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bus/bank_schemes.h"
#include "bus/bus.h"
#include "bus/cartridge.h"
#include "core/machine.h"
#include "test_cartridge_support.h"

namespace {

using cartridge_test::BuildImage;
using cartridge_test::CartridgeFixture;
using cartridge_test::Vector;

std::vector<uint8_t> Window() { return {AddressSpace + 0x1000, AddressSpace + 0x2000}; }
std::vector<uint8_t> Rom(std::size_t from, std::size_t size) {
    return {RomImage + from, RomImage + from + size};
}
// The first argument is taken by value, so appending to it leaves the caller's vector unchanged.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class LoadCartridgeTest : public CartridgeFixture {};

// The vector has to lie where the starting window shows offset 0xFFC. Windows that end with the
// image's second 4 KB need it at 0x1FFC, others at 0x0FFC, and a 2 KB image at 0x07FC.
struct SchemeCase {
    std::size_t size;
    uint32_t sum;
    BankHandler scheme;
    std::size_t vectorAt; // image offset of the reset vector the starting window shows
};

// Every scheme by size and sum, each with the first and the last entry of its list.
constexpr std::array<SchemeCase, 16> SchemeCases{{
    {0x0800, 200000, BankNone, 0x07FC},
    {0x1000, 400000, BankNone, 0x0FFC},
    {0x2000, 800000, BankF8, 0x0FFC},
    {0x2000, 864975, BankF8SC, 0x0FFC},
    {0x2000, 861679, BankF8SC, 0x0FFC},
    {0x2000, 910174, Bank3F, 0x1FFC},
    {0x2000, 806200, Bank3F, 0x1FFC},
    {0x2000, 910406, BankE0, 0x1FFC},
    {0x2000, 856339, BankE0, 0x1FFC},
    {0x2000, 1575260, BankF8, 0x0FFC}, // an FA sum does not matter at 8 KB
    {0x3000, 1575260, BankFA, 0x1FFC},
    {0x3000, 1413248, BankFA, 0x1FFC},
    {0x4000, 1909782, BankF6SC, 0x0FFC},
    {0x4000, 1984647, BankF6SC, 0x0FFC},
    {0x4000, 1800000, BankF6, 0x0FFC},
    {0x4000, 864975, BankF6, 0x0FFC},
}};

// The window a successful load must show for an image of this scheme.
std::vector<uint8_t> StartingWindow(const SchemeCase& c) {
    // A 2 KB image fills the window twice, so its vector at 0x07FC also appears at window offset
    // 0xFFC.
    if (c.size == 0x800)
        return Concat(Rom(0, 0x800), Rom(0, 0x800));
    // The first 2 KB bank below the last one, which stays fixed in the upper half.
    if (c.scheme == Bank3F)
        return Concat(Rom(0, 0x800), Rom(0x1800, 0x800));
    // The second 4 KB of the image. For E0 these are slices 4 to 7, which puts the fixed slice 7
    // at the top.
    if (c.scheme == BankE0 || c.scheme == BankFA)
        return Rom(0x1000, 0x1000);
    return Rom(0, 0x1000);
}

TEST_F(LoadCartridgeTest, ChoosesTheSchemeBySizeAndSumAndShowsTheStartingBanks) {
    for (const auto& c : SchemeCases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " sum " << c.sum);
        // The log keeps growing between loads, so it is emptied for each case before the exact
        // comparison.
        RecordedHost.Calls.clear();
        // A value other than 0, so the check below proves that the load resets the index.
        Machine.TraceIndex = 77;
        const auto image = BuildImage(c.size, c.sum, Vector(c.vectorAt, 0xF123));
        ASSERT_EQ(LoadCartridge(WriteFile("game.bin", image).c_str()), 0);
        EXPECT_EQ(RecordedHost.Calls, LoadCalls(""));
        EXPECT_EQ(Machine.Cart.BankScheme, c.scheme);
        EXPECT_EQ(Machine.Cart.RomChecksum, c.sum);
        // Only the image's own bytes are compared, because a smaller image does not overwrite the
        // rest of RomImage.
        EXPECT_EQ(Rom(0, c.size), image);
        EXPECT_EQ(Window(), StartingWindow(c));
        EXPECT_EQ(Machine.Cpu.PC, 0x1123);
        EXPECT_EQ(Machine.TraceIndex, 0u);
    }
}

TEST_F(LoadCartridgeTest, TheConsolesLoadsGiveAResultAndAskNothingOfTheHost) {
    for (const auto& c : SchemeCases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " sum " << c.sum);
        const auto image = BuildImage(c.size, c.sum, Vector(c.vectorAt, 0xF123));
        const LoadResult fromBytes = Console::LoadBytes(image);
        EXPECT_TRUE(fromBytes.Loaded());
        EXPECT_EQ(fromBytes.Scheme, SchemeOf(c.scheme));
        EXPECT_EQ(fromBytes.Size, c.size);
        EXPECT_EQ(Window(), StartingWindow(c));
        EXPECT_EQ(Machine.Cpu.PC, 0x1123);
        // The same image through the file route must end in the same scheme and window. The
        // temporary path lives until the end of the full expression, so its c_str() stays valid
        // during the call.
        const LoadResult fromFile = Console::LoadFile(WriteFile("game.bin", image).c_str());
        EXPECT_EQ(fromFile.Scheme, fromBytes.Scheme);
        EXPECT_EQ(Window(), StartingWindow(c));
    }
    // 0x4001 is one byte more than the largest supported size, 16 KB; 1000 is below the smallest,
    // 2 KB.
    const std::vector<uint8_t> odd(1000, 0xEA), tooLong(0x4001, 0xEA);
    EXPECT_EQ(Console::LoadBytes(odd).Outcome, LoadOutcome::UnsupportedSize);
    EXPECT_EQ(Console::LoadBytes(tooLong).Outcome, LoadOutcome::UnsupportedSize);
    EXPECT_EQ(Console::LoadBytes({}).Outcome, LoadOutcome::UnsupportedSize);
    EXPECT_EQ(Console::LoadFile((Dir / "absent.bin").c_str()).Outcome, LoadOutcome::NotFound);
    // Covers the successes and failures above alike: these calls report through LoadResult, and
    // the caller gets the text from LoadFailureMessage.
    EXPECT_TRUE(RecordedHost.Calls.empty());
    EXPECT_STREQ(LoadFailureMessage(LoadOutcome::NotFound), "File not found!");
    EXPECT_STREQ(LoadFailureMessage(LoadOutcome::UnsupportedSize), "Unsupported ROM size!");
    EXPECT_EQ(LoadFailureMessage(LoadOutcome::Loaded), nullptr);
    EXPECT_STREQ(SchemeName(CartridgeScheme::Bank3F), "3F");
}

TEST_F(LoadCartridgeTest, ResetVectorIsTakenAnd0x1FFF) {
    // The top three bits of the vector are dropped: 0x3ABC & 0x1FFF = 0x1ABC.
    for (auto [vector, pc] : std::array<std::pair<uint16_t, uint16_t>, 3>{{{0xF000, 0x1000}, {0xFFFF, 0x1FFF}, {0x3ABC, 0x1ABC}}}) {
        ASSERT_EQ(LoadCartridge(WriteFile("game.bin", BuildImage(0x1000, 300000, Vector(0xFFC, vector))).c_str()), 0);
        EXPECT_EQ(Machine.Cpu.PC, pc);
    }
}

TEST_F(LoadCartridgeTest, LoadingTheSameFileTwiceGivesTheSameStart) {
    // At 8 KB this sum selects F8SC, whose cartridge RAM gives the second load something to undo
    // besides the bank.
    const auto path = WriteFile("sc.bin", BuildImage(0x2000, 864975, Vector(0xFFC, 0xF000)));
    ASSERT_EQ(LoadCartridge(path.c_str()), 0);
    const std::vector<uint8_t> first(MemoryBlock, MemoryBlock + MemoryBlockSize);
    // Play a little: switch banks, write cartridge RAM, move the PC.
    BusRead(0x1FF9);
    // Lands in the RAM write port and so changes the window itself; a reload has to put the
    // image's byte back.
    BusWrite(0x1010, 0x99);
    Machine.Cpu.PC = 0x1555;
    ASSERT_EQ(LoadCartridge(path.c_str()), 0);
    EXPECT_EQ(std::vector<uint8_t>(MemoryBlock, MemoryBlock + MemoryBlockSize), first);
    EXPECT_EQ(Machine.Cart.BankScheme, BankF8SC);
    EXPECT_EQ(Machine.Cpu.PC, 0x1000);
}

TEST_F(LoadCartridgeTest, FourKilobytesAfterEightRunWithoutSwitching) {
    ASSERT_EQ(LoadCartridge(WriteFile("f8.bin", BuildImage(0x2000, 800000)).c_str()), 0);
    ASSERT_EQ(Machine.Cart.BankScheme, BankF8);
    ASSERT_EQ(LoadCartridge(WriteFile("4k.bin", BuildImage(0x1000, 300000)).c_str()), 0);
    EXPECT_EQ(Machine.Cart.BankScheme, BankNone);
    const auto window = Window();
    BusRead(0x1FF8);
    // With BankF8 still installed this would bring in RomImage from 0x1000, where the 8 KB image's
    // second bank remains.
    BusRead(0x1FF9);
    EXPECT_EQ(Window(), window);
    EXPECT_EQ(window, Rom(0, 0x1000));
}

TEST_F(LoadCartridgeTest, ASmallerImageLeavesTheRestOfTheRomImageAsTheLastLoadLeftIt) {
    const auto big = BuildImage(0x4000, 1800000);
    ASSERT_EQ(LoadCartridge(WriteFile("f6.bin", big).c_str()), 0);
    const auto small = BuildImage(0x800, 100000);
    ASSERT_EQ(LoadCartridge(WriteFile("2k.bin", small).c_str()), 0);
    EXPECT_EQ(Rom(0, 0x800), small);
    // 0x800 + 0x3800 is 0x4000, so this covers the rest of the 16 KB image. The sum checked next
    // counts the new 2 KB alone.
    EXPECT_EQ(Rom(0x800, 0x3800), std::vector<uint8_t>(big.begin() + 0x800, big.end()));
    EXPECT_EQ(Machine.Cart.RomChecksum, 100000u);
}

// A failure before the file is read leaves everything but the sound and the timer alone.
class UnopenableFile : public CartridgeFixture {
protected:
    // Taken after the bank switch in SetUp, so a failed load that falls back to the starting bank
    // is noticed.
    std::vector<uint8_t> BlockBefore;
    void SetUp() override {
        CartridgeFixture::SetUp();
        ASSERT_EQ(LoadCartridge(WriteFile("f8.bin", BuildImage(0x2000, 800000, Vector(0xFFC, 0xF456))).c_str()), 0);
        BusRead(0x1FF9);
        // Neither value is what a load would leave: that would be index 0 and, from the vector
        // 0xF456, PC 0x1456.
        Machine.TraceIndex = 9;
        Machine.Cpu.PC = 0x1777;
        BlockBefore.assign(MemoryBlock, MemoryBlock + MemoryBlockSize);
        RecordedHost.Calls.clear();
    }
    // Any path that cannot be used as a file gives the same result, 1 and the not-found message,
    // whatever the cause.
    void ExpectNotFound(const std::string& path) {
        EXPECT_EQ(LoadCartridge(path.c_str()), 1);
        EXPECT_EQ(RecordedHost.Calls, LoadCalls("File not found!"));
        EXPECT_EQ(std::vector<uint8_t>(MemoryBlock, MemoryBlock + MemoryBlockSize), BlockBefore);
        EXPECT_EQ(Machine.Cart.BankScheme, BankF8);
        EXPECT_EQ(Machine.Cart.RomChecksum, 800000u);
        EXPECT_EQ(Machine.Cpu.PC, 0x1777);
        EXPECT_EQ(Machine.TraceIndex, 9u);
    }
};

TEST_F(UnopenableFile, MissingFile) { ExpectNotFound((Dir / "absent.bin").string()); }
TEST_F(UnopenableFile, EmptyName) { ExpectNotFound(""); }
TEST_F(UnopenableFile, Directory) { ExpectNotFound(Dir.string()); }
// Reading /dev/zero never reaches an end of file, so the loader has to turn it down before
// reading.
TEST_F(UnopenableFile, Device) { ExpectNotFound("/dev/zero"); }

TEST_F(UnopenableFile, FifoWithoutWriterDoesNotBlock) {
    const auto path = Dir / "pipe.bin";
    // A blocking open of a FIFO for reading waits for a writer. None ever comes here, so such an
    // open would hang the test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ExpectNotFound(path.string());
}

TEST_F(UnopenableFile, Unreadable) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files of mode 000";
    // The contents are a valid 4 KB image, which leaves the file mode as the only reason to fail.
    const auto path = WriteFile("locked.bin", BuildImage(0x1000, 300000));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    ExpectNotFound(path);
}

// A file that opens but is rejected: the running cartridge is left exactly as it was, down to
// a bank switched in during play.
class WrongSize : public CartridgeFixture {
protected:
    std::vector<uint8_t> BlockBefore;
    // Remembered because LoadPrevious can run again with another image and sum.
    uint32_t SumBefore = 0;
    void SetUp() override {
        CartridgeFixture::SetUp();
        LoadPrevious(BuildImage(0x4000, 1800000, Vector(0xFFC, 0xF456)));
    }
    // Can be called again within a test to change the running cartridge; it renews the snapshot
    // and sum and empties the log.
    void LoadPrevious(const std::vector<uint8_t>& image) {
        ASSERT_EQ(LoadCartridge(WriteFile("previous.bin", image).c_str()), 0);
        // 0x1FF9 is the last hot spot of both schemes used here: bank 3 for F6 and bank 1 for F8.
        BusRead(0x1FF9); // last bank
        Machine.TraceIndex = 9;
        Machine.Cpu.PC = 0x1777;
        BlockBefore.assign(MemoryBlock, MemoryBlock + MemoryBlockSize);
        SumBefore = Machine.Cart.RomChecksum;
        RecordedHost.Calls.clear();
    }
    void ExpectRejected(const std::string& path, BankHandler scheme) {
        EXPECT_EQ(LoadCartridge(path.c_str()), 1);
        EXPECT_EQ(RecordedHost.Calls, LoadCalls("Unsupported ROM size!"));
        EXPECT_EQ(std::vector<uint8_t>(MemoryBlock, MemoryBlock + MemoryBlockSize), BlockBefore);
        EXPECT_EQ(Machine.Cart.RomChecksum, SumBefore);
        EXPECT_EQ(Machine.Cart.BankScheme, scheme);
        EXPECT_EQ(Machine.Cpu.PC, 0x1777);
        EXPECT_EQ(Machine.TraceIndex, 9u);
    }
};

TEST_F(WrongSize, EverySizeOtherThanTheFive) {
    // The sizes step just below and above each supported one, such as 8191 and 8193 around 8 KB,
    // with 0, 6144 and much larger files added.
    for (std::size_t size : {0, 1, 2047, 2049, 4095, 4097, 6144, 8191, 8193, 12287, 12289,
                             16383, 16385, 16386, 32768, 100000}) {
        SCOPED_TRACE(size);
        RecordedHost.Calls.clear();
        std::vector<uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + size);
        ExpectRejected(WriteFile("odd.bin", bytes), BankF6);
    }
}

TEST_F(WrongSize, TwelveKilobytesNotInTheListKeepThePreviousScheme) {
    // At 8 KB and 16 KB an unlisted sum falls back to F8 or F6, but 12 KB has no fallback: a sum
    // outside the FA list is rejected.
    const auto rejected = WriteFile("12k.bin", BuildImage(0x3000, 1500000));
    ExpectRejected(rejected, BankF6);
    // The second round runs with F8, which shows that the scheme kept is the previous cartridge's
    // and not F6 regardless.
    LoadPrevious(BuildImage(0x2000, 800000, Vector(0xFFC, 0xF456)));
    ASSERT_EQ(Machine.Cart.BankScheme, BankF8);
    ExpectRejected(rejected, BankF8);
}

TEST_F(WrongSize, SparseMultiGigabyteFileIsRejectedWithoutReadingIt) {
    const auto path = Dir / "huge.bin";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Extends the empty file to 6 GiB without writing data. The off_t operand makes the shift wide
    // enough; 6 << 30 does not fit a 32-bit int.
    const int truncated = ::ftruncate(fd, off_t{6} << 30);
    ::close(fd);
    // A file system may refuse a file of this size, which says nothing about the loader, so the
    // test is skipped.
    if (truncated != 0)
        GTEST_SKIP() << "no sparse files here";
    ExpectRejected(path.string(), BankF6);
}

} // namespace
