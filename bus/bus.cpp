#include "bus/bus.h"

#include "core/machine.h"

static void WriteTia(uint32_t a, uint8_t value) {
    const uint32_t r = a & 0x3F;
    if (r <= 0x2C)
        TiaWriteTable[r](value);
    else if (r == 0x3F)
        Machine.Cart.BankScheme(0x3F, value);
}

void BusWrite(uint32_t address, uint8_t value) {
    const uint32_t a = address & 0x1FFF;
    if (a & 0x1000) {
        Machine.Cart.BankScheme(a, value);
        return;
    }
    if (a & 0x200) {
        if (a & 0x80)
            RiotWriteTable[a & 0x1F](value);
        else
            WriteTia(a, value);
        return;
    }
    if (a & 0x80)
        AddressSpace[a & 0xFF] = value;
    else
        WriteTia(a, value);
}

void BusWriteZeroPage(uint32_t address, uint8_t value) {
    const uint32_t a = address & 0xFF;
    if (a & 0x80)
        AddressSpace[a] = value;
    else
        WriteTia(a, value);
}

uint8_t BusRead(uint32_t address) {
    const uint32_t a = address & 0x1FFF;
    // A scheme is not told whether it serves a read; handing it the window byte as the data
    // makes a read of a RAM write port store the cell's own value back and return it.
    if (a & 0x1000)
        return Machine.Cart.BankScheme(a, AddressSpace[a]);
    if (a & 0x200)
        return (a & 0x80) ? RiotReadTable[a & 0x07]() : TiaReadTable[a & 0x0F]();
    return (a & 0x80) ? AddressSpace[a & 0xFF] : TiaReadTable[a & 0x0F]();
}

uint8_t BusReadZeroPage(uint32_t address) {
    const uint32_t a = address & 0xFF;
    return (a & 0x80) ? AddressSpace[a] : TiaReadTable[a & 0x0F]();
}

// Collision register N: bit 7 is latch 2N+1, bit 6 latch 2N; the read is also kept in the image.
template <int N>
static uint8_t ReadCollision() {
    // CXBLPF has a single latch (BL-PF); its bit 6 reads 0 whatever bit 12 of the word holds.
    constexpr uint8_t Mask = N == 6 ? 0x80 : 0xC0;
    const uint8_t v =
        static_cast<uint8_t>((((Machine.Tia.CollisionWord >> (2 * N)) & 3) << 6) & Mask);
    AddressSpace[0x30 + N] = v;
    return v;
}

static uint8_t ReadInpt0() { return AddressSpace[0x38]; }
static uint8_t ReadInpt1() { return AddressSpace[0x39]; }
static uint8_t ReadUndefined() { return UndefinedTiaRead; }
static uint8_t ReadInpt4() { return AddressSpace[0x3C] = Machine.Inpt4Input; }
static uint8_t ReadInpt5() { return AddressSpace[0x3D] = Machine.Inpt5Input; }

const TiaReadHandler TiaReadTable[16] = {
    ReadCollision<0>, ReadCollision<1>, ReadCollision<2>, ReadCollision<3>,
    ReadCollision<4>, ReadCollision<5>, ReadCollision<6>, ReadCollision<7>,
    ReadInpt0,        ReadInpt1,        ReadUndefined,    ReadUndefined,
    ReadInpt4,        ReadInpt5,        ReadUndefined,    ReadUndefined,
};
