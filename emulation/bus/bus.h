// Data reads and writes of the 6507, decoded on A12, A9 and A7 like the console.
#pragma once

#include "internal/boundary.h"

#include <cstdint>

#include "bus/register_addresses.h"
#include "core/machine.h"

using TiaWriteHandler = void (*)(uint8_t value);
using TiaReadHandler = uint8_t (*)();
using RiotWriteHandler = void (*)(uint8_t value);
using RiotReadHandler = uint8_t (*)();

extern const TiaWriteHandler TiaWriteTable[TiaWriteRegisterCount]; // by address & 0x3F, VSYNC-CXCLR
extern const TiaReadHandler TiaReadTable[TiaReadAddressMask + 1]; // by address & 0x0F
extern const RiotWriteHandler RiotWriteTable[32]; // indexed by address & 0x1F
extern const RiotReadHandler RiotReadTable[8];    // indexed by address & 0x07

// What INPT2, INPT3 and TIA read addresses 0x0E/0x0F return.
inline constexpr uint8_t UndefinedTiaRead = 0x00;

// The decode is inline: it lies on the path of every data access of every instruction.

inline void BusWriteTia(uint32_t a, uint8_t value) {
    const uint32_t r = a & 0x3F;
    if (r < TiaWriteRegisterCount)
        TiaWriteTable[r](value);
    else if (r == 0x3F)
        Machine.Cart.BankScheme(0x3F, value);
}

inline void BusWrite(uint32_t address, uint8_t value) {
    const uint32_t a = address & 0x1FFF;
    if (a & 0x1000) {
        Machine.Cart.BankScheme(a, value);
        return;
    }
    if (a & 0x200) {
        if (a & 0x80)
            RiotWriteTable[a & 0x1F](value);
        else
            BusWriteTia(a, value);
        return;
    }
    if (a & 0x80)
        AddressSpace[a & 0xFF] = value;
    else
        BusWriteTia(a, value);
}

// address < 0x100
inline void BusWriteZeroPage(uint32_t address, uint8_t value) {
    const uint32_t a = address & 0xFF;
    if (a & 0x80)
        AddressSpace[a] = value;
    else
        BusWriteTia(a, value);
}

inline uint8_t BusRead(uint32_t address) {
    const uint32_t a = address & 0x1FFF;
    // A scheme is not told whether it serves a read; handing it the window byte as the data
    // makes a read of a RAM write port store the cell's own value back and return it.
    if (a & 0x1000)
        return Machine.Cart.BankScheme(a, AddressSpace[a]);
    if (a & 0x200)
        return (a & 0x80) ? RiotReadTable[a & 0x07]() : TiaReadTable[a & 0x0F]();
    return (a & 0x80) ? AddressSpace[a & 0xFF] : TiaReadTable[a & 0x0F]();
}

// address < 0x100
inline uint8_t BusReadZeroPage(uint32_t address) {
    const uint32_t a = address & 0xFF;
    return (a & 0x80) ? AddressSpace[a] : TiaReadTable[a & 0x0F]();
}
