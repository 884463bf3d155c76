// Test cartridges for the sound's tests, written as they run: a steady tone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

// A cartridge that sets the sound cartridge's first tone (AUDC0 4, AUDF0 15, AUDV0 15: a 981.25 Hz
// square) and then draws 200-line frames for ever; written into `folder`, its path returned.
inline std::string SquareCartridge(const std::string& folder) {
    std::string image(4096, '\0');
    const uint8_t code[] = {
        0xA9, 0x04, 0x85, 0x15,       // lda #4, sta AUDC0
        0xA9, 0x0F, 0x85, 0x17,       // lda #15, sta AUDF0
        0x85, 0x19,                   // sta AUDV0
        0xA9, 0x02, 0x85, 0x00,       // F00A: lda #2, sta VSYNC: the frame ends here
        0xA2, 0xC8,                   // ldx #200
        0x85, 0x02, 0xCA, 0xD0, 0xFB, // sta WSYNC, dex, bne
        0x4C, 0x0A, 0xF0,             // jmp $F00A
    };
    std::copy(std::begin(code), std::end(code), image.begin());
    image[0xFFC] = 0x00; // reset vector $F000
    image[0xFFD] = static_cast<char>(0xF0);
    const std::string path = folder + "/square.bin";
    std::ofstream(path, std::ios::binary) << image;
    return path;
}
