// Any file contents, of any length, through the cartridge loader.
#include <cstdlib>
#include <cstdio>

#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (const char* violation = fuzz::RunLoadInput(data, size)) {
        std::fprintf(stderr, "fuzz_load: %s\n", violation);
        std::abort();
    }
    return 0;
}
