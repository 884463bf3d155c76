// Arbitrary images of every accepted size, in their detected and in every forced bank scheme,
// run for a few frames with key input.
#include <cstdlib>
#include <cstdio>

#include "tests/fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (const char* violation = fuzz::RunImageInput(data, size)) {
        std::fprintf(stderr, "fuzz_run: %s\n", violation);
        std::abort();
    }
    return 0;
}
