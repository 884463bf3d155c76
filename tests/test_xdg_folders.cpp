// The desktop's folder rules: data and configuration homes, the settings file, and the pictures
// folder from the environment or user-dirs.dirs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "frontend/files/xdg_folders.h"

namespace {

namespace fs = std::filesystem;

TEST(XdgFolders, HomesTakeAnAbsoluteVariableElseTheirPlaceInHome) {
    const struct {
        const char* Variable;
        const char* Home;
        fs::path Data, Config;
    } cases[] = {
        {"/x", "/home/p", "/x", "/x"},
        {"", "/home/p", "/home/p/.local/share", "/home/p/.config"},
        {nullptr, "/home/p", "/home/p/.local/share", "/home/p/.config"},
        {"relative", "/home/p", "/home/p/.local/share", "/home/p/.config"},
        {nullptr, nullptr, {}, {}},
        {nullptr, "", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Variable ? c.Variable : "(unset)");
        EXPECT_EQ(DataHome(c.Variable, c.Home), c.Data);
        EXPECT_EQ(ConfigHome(c.Variable, c.Home), c.Config);
    }
    EXPECT_EQ(SettingsFile("/home/p/.config"), fs::path("/home/p/.config/Tenbrook/Tenbrook.conf"));
}

TEST(XdgFolders, ThePicturesLineIsTheLastOneItsQuotesTakenOff) {
    const struct {
        const char* Text;
        std::optional<std::string> Value;
    } cases[] = {
        {"", std::nullopt},
        {"# XDG_PICTURES_DIR=\"/no\"\nXDG_MUSIC_DIR=\"/m\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "$HOME/Bilder"},
        {"  XDG_PICTURES_DIR=/p/q  \r\n", "/p/q"},
        {"XDG_PICTURES_DIR=\"\"", ""},
        {"XDG_PICTURES_DIR=\"/first\"\nXDG_PICTURES_DIR=\"/second\"\n", "/second"},
        {"XDG_PICTURES_DIR=\"", "\""}, // one quote is no pair of quotes
    };
    for (const auto& c : cases) EXPECT_EQ(PicturesLine(c.Text), c.Value) << c.Text;
}

class PicturesFolders : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tenbrook-xdg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        config = pattern;
    }
    void TearDown() override { fs::remove_all(config); }
    fs::path config;
};

TEST_F(PicturesFolders, TheEnvironmentWinsThenUserDirsThenHomePictures) {
    const fs::path home = "/home/p";
    const struct {
        const char* Name;
        const char* Environment;
        std::optional<std::string> UserDirs; // none: no file
        fs::path Expected;
    } cases[] = {
        {"both", "/env", "XDG_PICTURES_DIR=\"/file\"\n", "/env"},
        {"the file alone", nullptr, "XDG_PICTURES_DIR=\"/file/\"\n", "/file"},
        {"the file from home", nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
        {"home itself", nullptr, "XDG_PICTURES_DIR=\"$HOME\"\n", "/home/p"},
        {"an empty variable", "", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
        {"a relative variable", "Pictures", "XDG_PICTURES_DIR=\"/file\"\n", "/home/p/Pictures"},
        {"a variable from home", "$HOME/Shots", std::nullopt, "/home/p/Shots"},
        {"a relative line", nullptr, "XDG_PICTURES_DIR=\"shots\"\n", "/home/p/Pictures"},
        {"an empty line", nullptr, "XDG_PICTURES_DIR=\"\"\n", "/home/p/Pictures"},
        {"no file", nullptr, std::nullopt, "/home/p/Pictures"},
        {"dots in the value", nullptr, "XDG_PICTURES_DIR=\"/a/./b/../c\"\n", "/a/c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(config / "user-dirs.dirs");
        if (c.UserDirs) std::ofstream(config / "user-dirs.dirs") << *c.UserDirs;
        EXPECT_EQ(PicturesFolder(c.Environment, config, home), c.Expected);
    }
    EXPECT_EQ(ScreenshotFolder("/home/p/Pictures"), fs::path("/home/p/Pictures/Tenbrook"));
}

// The list of folders is read like every other file: a FIFO in its place gives the default at
// once instead of waiting for a writer.
TEST_F(PicturesFolders, AUserDirsThatIsNoFileGivesTheDefault) {
    ASSERT_EQ(::mkfifo((config / "user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(PicturesFolder(nullptr, config, "/home/p"), fs::path("/home/p/Pictures"));
    fs::remove(config / "user-dirs.dirs");
    fs::create_directory(config / "user-dirs.dirs");
    EXPECT_EQ(PicturesFolder(nullptr, config, "/home/p"), fs::path("/home/p/Pictures"));
}

} // namespace
