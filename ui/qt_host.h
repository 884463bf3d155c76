// What the emulation asks of the front end, done with Qt.
#pragma once

#include "emulation/core/host.h"

class QtHost : public Host {
public:
    void ShowMessage(const char* text) override;
    void StopSound() override;
    void DisablePacingTimer() override;
    void ShowDisplayWindow() override;
};
