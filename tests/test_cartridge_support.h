// Helpers for the cartridge and bank-scheme tests: generated images with a chosen byte sum,
// a per-test temporary directory and a host that records what the loader asks of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/machine.h"

namespace cartridge_test {

// Byte k of a generated image before its sum is tuned: 2 x (1 KB slice) + (k & 15). Slices
// differ at every offset by at least 1 even after tuning adds 1 to some bytes, so any two
// banks, slices or 2 KB banks of an image differ everywhere.
inline int PatternByte(std::size_t k) { return static_cast<int>(2 * (k >> 10) + (k & 15)); }

// An image of `size` bytes whose bytes add up to `sum`, with `fixed` bytes at the given
// offsets (the reset vector, code); the other bytes follow the pattern, shifted evenly.
inline std::vector<uint8_t> BuildImage(std::size_t size, uint32_t sum,
                                       const std::map<std::size_t, uint8_t>& fixed = {}) {
    std::vector<uint8_t> image(size);
    int64_t rest = sum;
    std::size_t freeBytes = 0;
    for (std::size_t k = 0; k < size; ++k) {
        if (auto it = fixed.find(k); it != fixed.end()) {
            rest -= it->second;
        } else {
            rest -= PatternByte(k);
            ++freeBytes;
        }
    }
    if (freeBytes == 0) {
        ADD_FAILURE() << "no free bytes";
        return image;
    }
    int64_t base = rest / static_cast<int64_t>(freeBytes);
    int64_t extra = rest % static_cast<int64_t>(freeBytes);
    if (extra < 0) {
        --base;
        extra += static_cast<int64_t>(freeBytes);
    }
    for (std::size_t k = 0; k < size; ++k) {
        if (auto it = fixed.find(k); it != fixed.end()) {
            image[k] = it->second;
            continue;
        }
        const int64_t v = base + PatternByte(k) + (extra-- > 0 ? 1 : 0);
        if (v < 0 || v > 255) {
            ADD_FAILURE() << "sum " << sum << " out of reach for " << size << " bytes";
            return image;
        }
        image[k] = static_cast<uint8_t>(v);
    }
    return image;
}

// The two bytes of a reset vector at image offset `at`.
inline std::map<std::size_t, uint8_t> Vector(std::size_t at, uint16_t target) {
    return {{at, static_cast<uint8_t>(target & 0xFF)}, {at + 1, static_cast<uint8_t>(target >> 8)}};
}

class RecordingHost : public Host {
public:
    std::vector<std::string> Calls;
    void ShowMessage(const char* text) override { Calls.push_back(std::string("message:") + text); }
    void StopSound() override { Calls.push_back("stop sound"); }
    void DisablePacingTimer() override { Calls.push_back("disable timer"); }
    void ShowDisplayWindow() override { Calls.push_back("show display"); }
};

// Clears the machine, installs a recording host and gives each test its own directory.
class CartridgeFixture : public ::testing::Test {
protected:
    RecordingHost RecordedHost;
    std::filesystem::path Dir;

    void SetUp() override {
        ClearMachineForTesting();
        SetHost(&RecordedHost);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = std::filesystem::path(::testing::TempDir()) /
              ("tenbrook-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
               std::to_string(::getpid()));
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override {
        SetHost(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(Dir, ignored);
    }

    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        const auto path = Dir / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    std::vector<std::string> LoadCalls(const std::string& message) const {
        std::vector<std::string> calls{"stop sound", "disable timer"};
        calls.push_back(message.empty() ? "show display" : "message:" + message);
        return calls;
    }
};

} // namespace cartridge_test
