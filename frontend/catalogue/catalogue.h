// The 60 built-in games: five groups of twelve, each a cartridge file name (looked up in the
// start directory) and the display window's caption.
#pragma once

#include <array>
#include <string>
#include <string_view>

struct CatalogueEntry {
    const char* FileName;
    const char* Caption;
};

inline constexpr int CatalogueGroups = 5;
inline constexpr int CatalogueSlots = 12;

// Catalogue[tab index][slot number - 1]
extern const std::array<std::array<CatalogueEntry, CatalogueSlots>, CatalogueGroups> Catalogue;

// The caption without a trailing " (publisher)": the name a thumbnail shows.
std::string_view GameTitle(const CatalogueEntry& entry);

// A thumbnail's tooltip: the caption first (a tooltip's first line decides whether it is rich
// text), the file and the folder it is read from, and a last line when the file is missing.
std::string CatalogueToolTip(const CatalogueEntry& entry, std::string_view folder, bool missing);
