#include "bus/cartridge.h"

#include <algorithm>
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

// The file as read, kept apart from the RomImage until it is accepted, so that a rejected
// file leaves the running cartridge as it was.
uint8_t Staging[RomImageSize];

// Reads at most RomImageSize bytes into the staging buffer: one byte more than the largest
// accepted image, so a longer file fails the size test without being read further.
// A read error part-way ends the file at the bytes read so far.
std::size_t ReadStaging(int fd) {
    std::size_t n = 0;
    while (n < RomImageSize) {
        const ssize_t got = ::read(fd, Staging + n, RomImageSize - n);
        if (got > 0)
            n += static_cast<std::size_t>(got);
        else if (got == 0 || errno != EINTR)
            break;
    }
    return n;
}

uint32_t ByteSum(const uint8_t* bytes, std::size_t n) {
    uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += bytes[i];
    return sum;
}

BankHandler EightKilobyteScheme(uint32_t sum) {
    BankHandler scheme = BankF8;
    if (InList(ChecksumsF8SC, sum))
        scheme = BankF8SC;
    if (InList(Checksums3F, sum))
        scheme = Bank3F;
    if (InList(ChecksumsE0, sum))
        scheme = BankE0;
    return scheme;
}

// The scheme of an image of n bytes with this byte sum; nullptr for an image the loader rejects.
BankHandler SchemeFor(std::size_t n, uint32_t sum) {
    switch (n) {
    case 0x800:
    case 0x1000:
        return BankNone;
    case 0x2000:
        return EightKilobyteScheme(sum);
    case 0x3000:
        return InList(ChecksumsFA, sum) ? BankFA : nullptr;
    case 0x4000:
        return InList(ChecksumsF6SC, sum) ? BankF6SC : BankF6;
    default:
        return nullptr;
    }
}

} // namespace

void FillStartingWindow(BankHandler scheme, std::size_t n) {
    if (n == 0x800 && scheme == BankNone) {
        std::memcpy(Window, RomImage, 0x800);
        std::memcpy(Window + 0x800, RomImage, 0x800);
    } else if (scheme == Bank3F) {
        // 2 KB bank 0 below, the last 2 KB bank above.
        std::memcpy(Window, RomImage, 0x800);
        std::memcpy(Window + 0x800, RomImage + 0x1800, 0x800);
    } else if (scheme == BankE0 || scheme == BankFA) {
        std::memcpy(Window, RomImage + 0x1000, 0x1000); // E0 slices 4-7, FA bank 1
    } else {
        std::memcpy(Window, RomImage, 0x1000);
    }
}

namespace {

LoadResult Refused(LoadOutcome outcome) { return LoadResult{outcome, CartridgeScheme::None, 0}; }

// The n bytes in the staging buffer, of this sum, become the cartridge in this scheme.
LoadResult Install(std::size_t n, uint32_t sum, BankHandler scheme) {
    // Bytes beyond n keep what an earlier load left in the RomImage.
    std::memcpy(RomImage, Staging, n);
    Machine.Cart.RomChecksum = sum;
    Machine.Cart.RomSize = static_cast<uint32_t>(n);
    FillStartingWindow(scheme, n);
    Machine.Cart.BankScheme = scheme;
    Machine.Cpu.PC = static_cast<uint16_t>((AddressSpace[ResetVector] | AddressSpace[ResetVector + 1] << 8) & 0x1FFF);
    Machine.TraceIndex = 0;
    return LoadResult{LoadOutcome::Loaded, SchemeOf(scheme), n};
}

// Accepts or refuses the n bytes in the staging buffer; an accepted image becomes the cartridge.
LoadResult AcceptStaging(std::size_t n) {
    const uint32_t sum = ByteSum(Staging, n);
    const BankHandler scheme = SchemeFor(n, sum);
    if (scheme == nullptr) return Refused(LoadOutcome::UnsupportedSize);
    return Install(n, sum, scheme);
}

} // namespace

LoadResult LoadCartridgeFile(const char* fileName) {
    const int fd = OpenRegularFile(fileName);
    if (fd < 0) return Refused(LoadOutcome::NotFound);
    const std::size_t n = ReadStaging(fd);
    ::close(fd);
    return AcceptStaging(n);
}

LoadResult LoadCartridgeBytes(std::span<const uint8_t> image) {
    // As a file read: at most one byte more than the largest image, so a longer one is refused.
    const std::size_t n = std::min(image.size(), RomImageSize);
    if (n > 0) std::memcpy(Staging, image.data(), n);
    return AcceptStaging(n);
}

LoadResult LoadCartridgeBytesWithScheme(std::span<const uint8_t> image, BankHandler scheme) {
    const std::size_t n = image.size();
    // Any size the loader takes, and 12 KB whatever its sum.
    if (n == 0 || n > RomImageSize || (SchemeFor(n, 0) == nullptr && n != 0x3000))
        return Refused(LoadOutcome::UnsupportedSize);
    std::memcpy(Staging, image.data(), n);
    return Install(n, ByteSum(Staging, n), scheme);
}

const char* LoadFailureMessage(LoadOutcome outcome) {
    switch (outcome) {
    case LoadOutcome::Loaded:
        return nullptr;
    case LoadOutcome::NotFound:
        return FileNotFound;
    case LoadOutcome::UnsupportedSize:
        return UnsupportedSize;
    }
    return nullptr;
}

int LoadCartridge(const char* fileName) {
    Host& host = CurrentHost();
    host.StopSound();
    host.DisablePacingTimer();
    const LoadResult result = LoadCartridgeFile(fileName);
    if (!result.Loaded()) {
        host.ShowMessage(LoadFailureMessage(result.Outcome));
        return 1;
    }
    host.ShowDisplayWindow();
    return 0;
}
