#include "bus/cartridge.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bus/bank_schemes.h"
#include "bus/register_addresses.h"
#include "core/host.h"
#include "core/machine.h"

const int32_t ChecksumsF8SC[] = {864975, 861679, 0};
const int32_t Checksums3F[] = {910174, 839537, 876735, 861456, 912519, 806200, 0};
const int32_t ChecksumsE0[] = {910406, 784888, 923939, 1088109, 903217, 835622,
                               839191, 874067, 975642, 982240, 856339, 0};
const int32_t ChecksumsFA[] = {1575260, 1466684, 1413248, 0};
const int32_t ChecksumsF6SC[] = {1909782, 1352780, 1555510, 2014493, 1672364, 1904776, 1951013,
                                 1343543, 1924912, 2078715, 1863089, 2072570, 1450363, 1984647, 0};

namespace {

constexpr const char* FileNotFound = "File not found!";
constexpr const char* UnsupportedSize = "Unsupported ROM size!";

uint8_t* const Window = AddressSpace + CartridgeWindowBase;

bool InList(const int32_t* list, uint32_t sum) {
    for (; *list != 0; ++list)
        if (static_cast<uint32_t>(*list) == sum)
            return true;
    return false;
}

// Opens only regular files, without blocking on a FIFO or a device; -1 otherwise.
int OpenRegularFile(const char* fileName) {
    const int fd = ::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads at most RomImageSize bytes into the RomImage: one byte more than the largest
// accepted image, so a longer file fails the size test without being read further.
// A read error part-way ends the file at the bytes read so far.
std::size_t ReadRomImage(int fd) {
    std::size_t n = 0;
    while (n < RomImageSize) {
        const ssize_t got = ::read(fd, RomImage + n, RomImageSize - n);
        if (got > 0)
            n += static_cast<std::size_t>(got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    return n;
}

uint32_t ByteSum(std::size_t n) {
    uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += RomImage[i];
    return sum;
}

void ChooseEightKilobyteScheme(uint32_t sum) {
    Machine.Cart.BankScheme = BankF8;
    if (InList(ChecksumsF8SC, sum))
        Machine.Cart.BankScheme = BankF8SC;
    if (InList(Checksums3F, sum))
        Machine.Cart.BankScheme = Bank3F;
    if (InList(ChecksumsE0, sum))
        Machine.Cart.BankScheme = BankE0;
    if (Machine.Cart.BankScheme == Bank3F) {
        // 2 KB bank 0 below, the last 2 KB bank above.
        std::memcpy(Window, RomImage, 0x800);
        std::memcpy(Window + 0x800, RomImage + 0x1800, 0x800);
    } else if (Machine.Cart.BankScheme == BankE0) {
        std::memcpy(Window, RomImage + 0x1000, 0x1000); // slices 4-7
    }
}

// Fills the window with the starting banks and picks the scheme; false for an image of
// unsupported size (the message already shown).
bool SelectScheme(std::size_t n, uint32_t sum) {
    if (n == 0x800) {
        std::memcpy(Window, RomImage, 0x800);
        std::memcpy(Window + 0x800, RomImage, 0x800);
        Machine.Cart.BankScheme = BankNone;
        return true;
    }
    std::memcpy(Window, RomImage, 0x1000);
    switch (n) {
    case 0x1000:
        Machine.Cart.BankScheme = BankNone;
        return true;
    case 0x2000:
        ChooseEightKilobyteScheme(sum);
        return true;
    case 0x3000:
        Machine.Cart.BankScheme = BankNone;
        if (!InList(ChecksumsFA, sum))
            break;
        Machine.Cart.BankScheme = BankFA;
        std::memcpy(Window, RomImage + 0x1000, 0x1000);
        return true;
    case 0x4000:
        Machine.Cart.BankScheme = InList(ChecksumsF6SC, sum) ? BankF6SC : BankF6;
        return true;
    default:
        break;
    }
    CurrentHost().ShowMessage(UnsupportedSize);
    return false;
}

} // namespace

int LoadCartridge(const char* fileName) {
    Host& host = CurrentHost();
    host.StopSound();
    host.DisablePacingTimer();

    const int fd = OpenRegularFile(fileName);
    if (fd < 0) {
        host.ShowMessage(FileNotFound);
        return 1;
    }
    const std::size_t n = ReadRomImage(fd);
    ::close(fd);

    Machine.Cart.RomChecksum = ByteSum(n);
    if (!SelectScheme(n, Machine.Cart.RomChecksum))
        return 1;

    Machine.Cpu.PC = static_cast<uint16_t>((AddressSpace[ResetVector] | AddressSpace[ResetVector + 1] << 8) & 0x1FFF);
    Machine.TraceIndex = 0;
    host.ShowDisplayWindow();
    return 0;
}
