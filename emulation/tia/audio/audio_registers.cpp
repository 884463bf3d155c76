/*
 * Turns writes to the sound registers into the values the tone generators count and play with. The
 * masked byte must be stored before the divider is worked out, because that reads both registers
 * back from memory.
 */
#include "tia/audio/audio_registers.h"

#include "bus/register_addresses.h"
#include "core/machine.h"

namespace {

template <int C>
void UpdateDivider() {
    const uint8_t audc = AddressSpace[AUDC0 + C];
    const uint8_t steps = static_cast<uint8_t>(AddressSpace[AUDF0 + C] + 1);
    // AUDF 31 gives 32 steps, or 96 when both bits of 0x0C are set. The running counter is left
    // alone, so a new divider counts from its next reload.
    Machine.Audio.Channel[C].ToneDivider = (audc & 0x0C) == 0x0C ? steps * 3 : steps;
}

} // namespace

template <int C>
void WriteAudc(uint8_t value) {
    AddressSpace[AUDC0 + C] = value & 0x0F;
    UpdateDivider<C>();
}

template <int C>
void WriteAudf(uint8_t value) {
    AddressSpace[AUDF0 + C] = value & 0x1F;
    UpdateDivider<C>();
}

template <int C>
void WriteAudv(uint8_t value) {
    AddressSpace[AUDV0 + C] = value & 0x0F;
    Machine.Audio.Channel[C].ToneVolume = static_cast<uint8_t>((value & 0x0F) * 8);
}

template void WriteAudc<0>(uint8_t);
template void WriteAudc<1>(uint8_t);
template void WriteAudf<0>(uint8_t);
template void WriteAudf<1>(uint8_t);
template void WriteAudv<0>(uint8_t);
template void WriteAudv<1>(uint8_t);
