// State files onto a run of one cartridge: any bytes as they are, and again with their headers
// and checksums made right so that every field reaches the restore; a restored state runs three
// frames.
#include <cstdlib>
#include <cstdio>

#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (const char* violation = fuzz::RunStateInput(data, size)) {
        std::fprintf(stderr, "fuzz_state: %s\n", violation);
        std::abort();
    }
    return 0;
}
