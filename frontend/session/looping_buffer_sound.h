// The sound output of the console's looping buffer, overwritten every frame with the samples it
// is given. A device that cannot be made says so at every start.
#pragma once

#include "frontend/session/ports.h"

class LoopingBufferSound : public SessionSound {
public:
    SoundCreated Create() override;
    void Play() override;
    void Stop() override;
    const char* Submit(std::span<const uint8_t> samples) override;
    void Release() override;
};
