#include "frontend/files/palette_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::size_t ReadPaletteFile(const char* path, uint8_t* out, std::size_t capacity) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t total = 0;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        while (total < capacity) {
            const ssize_t got = ::read(fd, out + total, capacity - total);
            if (got <= 0) break;
            total += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    return total;
}
