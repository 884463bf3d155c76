// A host that records the messages the emulation shows and ignores everything else.
#pragma once

#include <string>
#include <vector>

#include "core/host.h"

struct MessageRecordingHost : NullHost {
    void ShowMessage(const char* text) override { Messages.emplace_back(text); }
    std::vector<std::string> Messages;
};
