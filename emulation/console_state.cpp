#include "emulation/console.h"

namespace Console {

std::vector<uint8_t> SaveState() { return {}; }

bool RestoreState(std::span<const uint8_t>) { return false; }

} // namespace Console
