/*
 * Holds the built-in games and turns one entry into the two texts a thumbnail needs, its short
 * title and its tooltip. Neither function looks at the disk: the caller finds out whether the file
 * is there and passes the answer in. The title is a view into the entry's caption, whereas the
 * tooltip is a new string that the caller owns.
 */
#include "frontend/catalogue/catalogue.h"

// An entry's place is its address: Catalogue[1][0] is slot 1 of the second group, so moving a line
// moves the game to another slot. Each group needs all twelve entries. A shorter list would still
// compile, but the slots left over would hold null pointers, from which GameTitle and
// CatalogueToolTip cannot build their texts.
const std::array<std::array<CatalogueEntry, CatalogueSlots>, CatalogueGroups> Catalogue{{
    {{
        {"airseaba.bin", "Air-Sea Battle (Atari)"},
        {"airlock.bin", "Airlock (Data Age)"},
        {"airaidrs.bin", "Air Raiders (Mattel)"},
        {"assault.bin", "Assault (Bomb)"},
        {"beanybop.bin", "Beany Bopper (20th Century Fox)"},
        {"bbash.bin", "Bumper Bash (Spectrvideo)"},
        {"canyonb.bin", "Canyon Bomber"},
        {"cubicol.bin", "Cubicolor (Imagic)"},
        {"dk.bin", "Donkey Kong (Coleco)"},
        {"deadduck.bin", "Deadly Duck (Sirius)"},
        {"fantcvoy.bin", "Fantastic Voyage (20th Century Fox)"},
        {"fastedie.bin", "Fast Eddie (20th Century Fox)"},
    }},
    {{
        {"galaga.bin", "Galaga"},
        {"human_cb.bin", "Human Cannonball (Atari)"},
        {"harbresc.bin", "Harbor Escape (Panda)"},
        {"kamisauc.bin", "Kamikaze Saucers (Syncro)"},
        {"kingkong.bin", "King Kong (Tigervision)"},
        {"outlaw.bin", "Outlaw (Atari)"},
        {"oystr29.bin", "Oystron v2.9 (PD)"},
        {"qbert_pb.bin", "Q*BERT"},
        {"skyskipr.bin", "Sky Skipper (Parker Brothers)"},
        {"strnghld.bin", "Stronghold (CommaVid)"},
        {"thrshold.bin", "Threshold (Tigervision)"},
        {"wormwar1.bin", "Worm War 1 (20th Centure Fox)"},
    }},
    {{
        {"alien.bin", "Alien (20th Century Fox)"},
        {"amidar.bin", "Amidar (Parker Brothers)"},
        {"angriff.bin", "Angriff der Luftflotten (Starsoft)"},
        {"berzerk.bin", "Berzerk (Atari)"},
        {"carnival.bin", "Carnival (Coleco)"},
        {"crackpot.bin", "Crackpots (Activision)"},
        {"crshdive.bin", "Crash Dive (20th Century Fox)"},
        {"csmcomtr.bin", "Cosmic Commuter (Activision)"},
        {"comandrd.bin", "Commando Raid (US Games)"},
        {"defender.bin", "Defender (Atari)"},
        {"demohrby.bin", "Demolition Herby (Telesys)"},
        {"demonatk.bin", "Demon Attack (Imagic)"},
    }},
    {{
        {"fishdrby.bin", "Fishing Derby (Activision)"},
        {"mastbuld.bin", "Master Builder (Spectravision)"},
        {"misscomm.bin", "Missile Command (Atari)"},
        {"mislcont.bin", "Missile Control (Video Gems)"},
        {"nexar.bin", "Challenge of ... NEXAR (Spectravideo)"},
        {"oink.bin", "Oink! (Activision)"},
        {"phantomp.bin", "Phantom Tank (Bit Corporation)"},
        {"pitfall.bin", "Pitfall! (Activision)"},
        {"plantpat.bin", "Planet Patrol (Spectravision)"},
        {"slotrace.bin", "Slot Racers (Atari)"},
        {"spacewar.bin", "Space War (Atari)"},
        {"tennis.bin", "Tennis (Activision)"},
    }},
    {{
        {"condor.bin", "Condor Attack (Ultravision)"},
        {"fastfood.bin", "Fast Food (Telesys)"},
        {"gorf.bin", "Gorf (CBS Electronics)"},
        {"jawbreak.bin", "Jawbreaker (Tigervision)"},
        {"glacier.bin", "Glacier Patrol (Sunrise)"},
        {"incagold.bin", "Pac Kong (Funvision)"},
        {"shootin.bin", "Shootin' Gallery (Imagic)"},
        {"spcinvad.bin", "Space Invaders (ATARI)"},
        {"spidrftr.bin", "Spider Fighter (Activision)"},
        {"spaceadv.bin", "Space Adventure (Bit Corporation)"},
        {"spidrman.bin", "Spider-Man (Parker Brothers)"},
        {"stargn.bin", "Stargunner (Telesys)"},
    }},
}};

// The result shares the caption's characters and ends with them; for the literals in Catalogue
// that is the whole run of the program.
std::string_view GameTitle(const CatalogueEntry& entry) {
    std::string_view caption = entry.Caption;
    // Only a bracket at the very end counts as the publisher, and the search runs from the back:
    // "Name (v2) (Maker)" is cut at position 9 and gives "Name (v2)". A caption without a closing
    // bracket at its end stays whole.
    if (caption.ends_with(')')) {
        const auto open = caption.rfind(" (");
        if (open != std::string_view::npos) caption = caption.substr(0, open);
    }
    return caption;
}

std::string CatalogueToolTip(const CatalogueEntry& entry, std::string_view folder, bool missing) {
    std::string tip = std::string(entry.Caption) + "\nFile: " + entry.FileName + "\nFolder: ";
    tip += folder;
    // The folder comes before this line, so "this folder" refers to the text just above it.
    if (missing) tip += "\nThe file is missing from this folder.";
    return tip;
}
