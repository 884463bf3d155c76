// The headless runner's netplay: one side of a two-player game over UDP, run until frame N is
// confirmed on both sides, its confirmed frames' inputs and sound going to --record and --wav.
#pragma once

#include <cstdint>

#include "frontend/display/surface.h"
#include "tenbrook/run_status.h"
#include "tools/headless_options.h"
#include "tools/headless_outputs.h"

struct NetplayRunReport {
    int Status = 0;          // 0 done, 1 refused, lost or never joined, 3 an output failed
    RunStatus LastStatus = StatusGoOn;
    int32_t Lines = 0;
    double Seconds = 0;
    uint64_t FramesRerun = 0;
    uint32_t DeepestRollback = 0;
    uint64_t FramesWaited = 0;
};

// The cartridge is loaded (and for a host, a --load-state restored) before.
NetplayRunReport RunNetplay(const HeadlessOptions& options, HeadlessOutputs& outputs, HeadlessSurface& surface);
