#include "frontend/files/state_file.h"

#include <algorithm>
#include <cstring>

#include "tenbrook/console.h"

namespace {

using namespace StateFileFormat;

void PutLe(uint8_t* at, uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t GetLe(const uint8_t* at, std::size_t bytes) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value |= uint64_t{at[i]} << (8 * i);
    return value;
}

} // namespace

const char* StateRefusalMessage(StateRefusal refusal) {
    // In the order of StateRefusal.
    static constexpr const char* Messages[] = {
        nullptr,
        "The file is not a Tenbrook state.",
        "The state file is truncated.",
        "The state was saved in another format version.",
        "The state file is damaged: its checksum is wrong.",
        "The state belongs to another cartridge.",
    };
    return Messages[static_cast<std::size_t>(refusal)];
}

CartridgeId IdOf(std::span<const uint8_t> image) {
    return {static_cast<uint32_t>(image.size()), Sha256Of(image)};
}

// The id of the image hashed last, kept with a copy of its bytes: a run asks for it at each
// state it loads or saves and each recording it starts or replays, and the SHA-256 of an image
// costs more than all the rest of loading a state. Comparing with the copy is fast and sees any
// change of the image, a load's or a test's.
CartridgeId LoadedCartridge() {
    static std::vector<uint8_t> hashedImage;
    static CartridgeId id = IdOf({});
    const std::span<const uint8_t> image = Console::CartridgeImage();
    if (!std::equal(image.begin(), image.end(), hashedImage.begin(), hashedImage.end())) {
        hashedImage.assign(image.begin(), image.end());
        id = IdOf(image);
    }
    return id;
}

namespace {

std::vector<uint8_t> StateFileAround(const CartridgeId& cartridge, std::span<const uint8_t, StateFormat::Size>* state) {
    std::vector<uint8_t> file(Size);
    std::memcpy(file.data(), Magic, sizeof Magic);
    PutLe(file.data() + VersionOffset, Version, 2);
    PutLe(file.data() + CartridgeSizeOffset, cartridge.Size, 4);
    std::copy(cartridge.Hash.begin(), cartridge.Hash.end(), file.begin() + CartridgeHashOffset);
    const std::span<uint8_t, StateFormat::Size> inFile(file.data() + StateOffset, StateFormat::Size);
    if (state)
        std::copy(state->begin(), state->end(), inFile.begin());
    else
        Console::SaveStateTo(inFile);
    PutLe(file.data() + ChecksumOffset, StateFormat::Fnv1a64(std::span(file).first(ChecksumOffset)), 8);
    return file;
}

} // namespace

std::vector<uint8_t> MakeStateFile(const CartridgeId& cartridge) { return StateFileAround(cartridge, nullptr); }

std::vector<uint8_t> MakeStateFileOf(std::span<const uint8_t, StateFormat::Size> state, const CartridgeId& cartridge) {
    return StateFileAround(cartridge, &state);
}

StateRefusal CheckStateFile(std::span<const uint8_t> file, const CartridgeId& cartridge) {
    // A file shorter than the magic word that starts like one was cut short; anything else is
    // something else.
    if (file.empty()) return StateRefusal::Truncated;
    const std::size_t magicBytes = std::min(file.size(), sizeof Magic);
    if (std::memcmp(file.data(), Magic, magicBytes) != 0) return StateRefusal::NotAState;
    if (file.size() < VersionOffset + 2) return StateRefusal::Truncated;
    if (GetLe(file.data() + VersionOffset, 2) != Version) return StateRefusal::OtherVersion;
    if (file.size() < Size) return StateRefusal::Truncated;
    if (file.size() > Size) return StateRefusal::NotAState;
    if (GetLe(file.data() + ChecksumOffset, 8) != StateFormat::Fnv1a64(file.first(ChecksumOffset)))
        return StateRefusal::BadChecksum;
    CartridgeId saved;
    saved.Size = static_cast<uint32_t>(GetLe(file.data() + CartridgeSizeOffset, 4));
    std::copy_n(file.begin() + CartridgeHashOffset, saved.Hash.size(), saved.Hash.begin());
    if (saved != cartridge) return StateRefusal::OtherCartridge;
    if (GetLe(file.data() + StateOffset + StateFormat::VersionOffset, 2) != StateFormat::Version)
        return StateRefusal::OtherVersion;
    return StateRefusal::None;
}

StateRefusal RestoreStateFile(std::span<const uint8_t> file, const CartridgeId& cartridge) {
    if (const StateRefusal refusal = CheckStateFile(file, cartridge); refusal != StateRefusal::None) return refusal;
    // The checksum was right, so a state the console still refuses was made by hand.
    return Console::RestoreState(file.subspan(StateOffset, StateFormat::Size)) ? StateRefusal::None
                                                                              : StateRefusal::NotAState;
}
