// Any text through the recording parser and the recording file reader.
#include <cstdlib>
#include <cstdio>

#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (const char* violation = fuzz::RunRecordingInput(data, size)) {
        std::fprintf(stderr, "fuzz_recording: %s\n", violation);
        std::abort();
    }
    return 0;
}
