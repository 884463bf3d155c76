// The catalogue's table of 60 games and the text of a thumbnail's tooltip.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "frontend/catalogue/catalogue.h"

namespace {

TEST(Catalogue, SixtyGamesEachWithItsOwnBinFileAndACaption) {
    // The set holds views into the catalogue's own strings, not copies. A repeated file name adds
    // nothing to it, so the size below counts distinct files, not entries.
    std::set<std::string_view> files;
    for (const auto& group : Catalogue)
        for (const CatalogueEntry& entry : group) {
            const std::string_view file = entry.FileName;
            EXPECT_TRUE(file.ends_with(".bin")) << file;
            EXPECT_EQ(file.find('/'), std::string_view::npos) << file;
            EXPECT_FALSE(std::string_view(entry.Caption).empty()) << file;
            EXPECT_FALSE(GameTitle(entry).empty()) << file;
            files.insert(file);
        }
    EXPECT_EQ(files.size(), 60u);
    // These fixed places catch entries that were reordered or shifted between groups, which the
    // counts alone would miss. The tooltip test below relies on Catalogue[3][7].
    EXPECT_EQ(std::string_view(Catalogue[0][0].FileName), "airseaba.bin");
    EXPECT_EQ(std::string_view(Catalogue[3][7].FileName), "pitfall.bin");
    EXPECT_EQ(std::string_view(Catalogue[4][11].Caption), "Stargunner (Telesys)");
}

TEST(Catalogue, TheTitleIsTheCaptionWithoutItsPublisher) {
    const struct {
        const char* Caption;
        std::string_view Title;
    } cases[] = {
        {"Pitfall! (Activision)", "Pitfall!"},
        {"Galaga", "Galaga"},
        {"Challenge of ... NEXAR (Spectravideo)", "Challenge of ... NEXAR"},
        {"Oystron v2.9 (PD)", "Oystron v2.9"},
        {"Odd (one) thing", "Odd (one) thing"}, // brackets not at the end stay
        {"(Atari)", "(Atari)"},                 // nothing before them: no title to cut to
    };
    // The file name is a filler here, since only the caption varies. Only a bracket that closes
    // the caption and has text before it is cut, together with the space in front.
    for (const auto& c : cases) EXPECT_EQ(GameTitle({"x.bin", c.Caption}), c.Title) << c.Caption;
}

TEST(Catalogue, TheToolTipNamesTheGameTheFileAndTheFolder) {
    const CatalogueEntry& pitfall = Catalogue[3][7];
    // The last argument says whether the file is missing and only adds a final line. Neither form
    // ends with a newline.
    EXPECT_EQ(CatalogueToolTip(pitfall, "/games", false),
              "Pitfall! (Activision)\nFile: pitfall.bin\nFolder: /games");
    EXPECT_EQ(CatalogueToolTip(pitfall, "/games", true),
              "Pitfall! (Activision)\nFile: pitfall.bin\nFolder: /games\nThe file is missing from this folder.");
}

} // namespace
