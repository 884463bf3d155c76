// The narrow seam through which the emulation asks the front end for what it cannot do itself.
#pragma once

#include "internal/boundary.h"

class Host {
public:
    virtual ~Host() = default;
    // A modal message with a fixed text and an OK button; returns once dismissed.
    virtual void ShowMessage(const char* text) = 0;
    // Stop playback of the sound output, if there is one.
    virtual void StopSound() = 0;
    // Disable the pacing timer.
    virtual void DisablePacingTimer() = 0;
    // Make the display window visible and active.
    virtual void ShowDisplayWindow() = 0;
};

// A host that does nothing; the emulation uses it until the front end installs its own.
class NullHost : public Host {
public:
    void ShowMessage(const char*) override {}
    void StopSound() override {}
    void DisablePacingTimer() override {}
    void ShowDisplayWindow() override {}
};

void SetHost(Host* host); // nullptr restores the null host
Host& CurrentHost();
