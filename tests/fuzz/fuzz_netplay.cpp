// libFuzzer target: any datagram through the netplay's packet reader.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/netplay_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (const char* violation = fuzz::RunPacketInput(data, size)) {
        std::fprintf(stderr, "fuzz_netplay: %s\n", violation);
        std::abort();
    }
    return 0;
}
