#include "tia/video/frame.h"

// Placeholder until the frame driver lands.
RunStatus RunFrame(uint8_t*, uint8_t* const*) { return StatusGoOn; }
