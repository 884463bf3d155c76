#include "bus/bank_schemes.h"

#include <cstring>

#include "core/machine.h"

namespace {

uint8_t* const Window = AddressSpace + CartridgeWindowBase;

// Copies Size bytes at offset Skip of 4 KB bank `bank` into the window at the same offset;
// the window bytes below Skip (cartridge RAM and its read port) are left alone.
template <uint32_t Skip>
void CopyBank(uint32_t bank) {
    std::memcpy(Window + Skip, RomImage + bank * 0x1000 + Skip, 0x1000 - Skip);
}

template <uint32_t FirstHotSpot, uint32_t HotSpots>
uint8_t PlainBanks(uint32_t a) {
    const uint8_t v = AddressSpace[a];
    if (a - FirstHotSpot < HotSpots)
        CopyBank<0>(a - FirstHotSpot);
    return v;
}

// RAM of RamSize bytes: written at 0x1000 + i, read at 0x1000 + RamSize + i.
template <uint32_t RamSize, uint32_t FirstHotSpot, uint32_t HotSpots>
uint8_t RamBanks(uint32_t a, uint8_t d) {
    constexpr uint32_t ReadPort = CartridgeWindowBase + RamSize;
    constexpr uint32_t RomStart = ReadPort + RamSize;
    if (a < CartridgeWindowBase) // a TIA 0x3F write, not a cartridge access
        return d;
    if (a < ReadPort) {
        AddressSpace[a] = d;
        return d;
    }
    if (a < RomStart)
        return AddressSpace[a - RamSize];
    const uint8_t v = AddressSpace[a];
    if (a - FirstHotSpot < HotSpots)
        CopyBank<2 * RamSize>(a - FirstHotSpot);
    return v;
}

} // namespace

uint8_t BankNone(uint32_t a, uint8_t) { return AddressSpace[a]; }
uint8_t BankF8(uint32_t a, uint8_t) { return PlainBanks<0x1FF8, 2>(a); }
uint8_t BankF6(uint32_t a, uint8_t) { return PlainBanks<0x1FF6, 4>(a); }
uint8_t BankF8SC(uint32_t a, uint8_t d) { return RamBanks<0x80, 0x1FF8, 2>(a, d); }
uint8_t BankF6SC(uint32_t a, uint8_t d) { return RamBanks<0x80, 0x1FF6, 4>(a, d); }
uint8_t BankFA(uint32_t a, uint8_t d) { return RamBanks<0x100, 0x1FF8, 3>(a, d); }

// Hot spots 0x1FE0-0x1FF7 pick slice (a & 7) for segment 0, 1 or 2; segment 3 stays slice 7.
uint8_t BankE0(uint32_t a, uint8_t) {
    const uint8_t v = AddressSpace[a];
    const uint32_t hot = a - 0x1FE0;
    if (hot < 24)
        std::memcpy(Window + (hot >> 3) * 0x400, RomImage + (hot & 7) * 0x400, 0x400);
    return v;
}

// Only an STA zero page to 0x3F switches the lower 2 KB; the opcode is that of the running
// instruction, in its trace slot.
uint8_t Bank3F(uint32_t a, uint8_t d) {
    if (a == Bank3FSwitchAddress) {
        if ((Machine.TraceBytes[Machine.TraceIndex & 0xFF] & 0xFF) == OpcodeStaZeroPage)
            std::memcpy(Window, RomImage + (d & 3) * 0x800, 0x800);
        return d;
    }
    return AddressSpace[a];
}

CartridgeScheme SchemeOf(SchemeHandler handler) {
    for (std::size_t i = 0; i < SchemeHandlers.size(); ++i)
        if (SchemeHandlers[i] == handler) return static_cast<CartridgeScheme>(i);
    return CartridgeScheme::None;
}
