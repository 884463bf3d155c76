// The TIA's audio registers: each keeps its masked image byte and sets its tone channel's divider
// or volume, which the tone generators (tone.h) read.
#pragma once

#include "internal/boundary.h"

#include <cstdint>

// AUDCn and AUDFn: the divider, AUDFn + 1, three times that for the AUDCn values 12 to 15.
template <int C> void WriteAudc(uint8_t value);
template <int C> void WriteAudf(uint8_t value);
// AUDVn: the volume, 8 steps a unit.
template <int C> void WriteAudv(uint8_t value);
