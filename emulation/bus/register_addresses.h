// The chips' register addresses, for the emulation's own units.
#pragma once

#include "internal/boundary.h"

#include "tenbrook/register_addresses.h"
