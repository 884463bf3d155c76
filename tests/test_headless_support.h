// Runs the tenbrook-headless binary from a test, in a scratch folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace headless_test {

namespace fs = std::filesystem;

inline const std::string Binary = TENBROOK_BINARY_DIR "/tools/tenbrook-headless";
inline const std::string Cartridges = TENBROOK_CARTRIDGE_DIR;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct Result {
    int Status;
    std::string Out, Err;
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(Out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Binary)) << Binary << " is not built";
        dir = fs::temp_directory_path() /
              ("tenbrook-headless-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the binary with the arguments (each quoted for the shell); a run that blocks is killed
    // after a minute (status 124 or 137) instead of hanging the test.
    Result Run(const std::vector<std::string>& args) const {
        std::string command = "timeout -k 5 60 '" + Binary + "'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir / "out"), ReadFile(dir / "err")};
    }
    static std::string Cart(const std::string& name) { return Cartridges + "/" + name + ".bin"; }
    std::string File(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

} // namespace headless_test
