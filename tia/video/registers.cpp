#include "tia/video/registers.h"

#include "bus/bus.h"
#include "core/machine.h"

// Placeholder until the register handlers land.
static void Ignore(uint8_t) {}

const TiaWriteHandler TiaWriteTable[45] = {
#define I5 Ignore, Ignore, Ignore, Ignore, Ignore
    I5, I5, I5, I5, I5, I5, I5, I5, I5,
#undef I5
};
