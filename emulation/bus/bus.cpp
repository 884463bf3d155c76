#include "bus/bus.h"

#include "core/machine.h"
#include "tia/video/renderer.h"

// Collision register N: bit 7 is latch 2N+1, bit 6 latch 2N; the read is also kept in the image.
template <int N>
static uint8_t ReadCollision() {
    // CXBLPF has a single latch (BL-PF); its bit 6 reads 0 whatever bit 12 of the word holds.
    constexpr uint8_t Mask = N == 6 ? 0x80 : 0xC0;
    DrawUpToBeam(); // the pixels the beam has passed latch first
    const uint8_t v =
        static_cast<uint8_t>((((Machine.Tia.CollisionWord >> (2 * N)) & 3) << 6) & Mask);
    AddressSpace[CXM0P + N] = v;
    return v;
}

static uint8_t ReadInpt0() { return AddressSpace[INPT0]; }
static uint8_t ReadInpt1() { return AddressSpace[INPT1]; }
static uint8_t ReadUndefined() { return UndefinedTiaRead; }
static uint8_t ReadInpt4() { return AddressSpace[INPT4] = Machine.Inpt4Input; }
static uint8_t ReadInpt5() { return AddressSpace[INPT5] = Machine.Inpt5Input; }

const TiaReadHandler TiaReadTable[16] = {
    ReadCollision<0>, ReadCollision<1>, ReadCollision<2>, ReadCollision<3>,
    ReadCollision<4>, ReadCollision<5>, ReadCollision<6>, ReadCollision<7>,
    ReadInpt0,        ReadInpt1,        ReadUndefined,    ReadUndefined,
    ReadInpt4,        ReadInpt5,        ReadUndefined,    ReadUndefined,
};
